#pragma once
// The page of the guide documents (the employer guide and the worker receipt): A4 portrait,
// one guide or one receipt per page, pages laid out when asked for. Not a banded listing: each
// page is a form of labelled boxes. Holds the guides' data as plain values, copied from the
// guide objects when the document is made, and the shared ways of printing them.
#include <array>
#include <cstdint>
#include <string>

#include "core/Datas.h"
#include "reports/TDocumento.h"

namespace quil {

class TGuiaEmpresa;
class TGuiaTrabalhador;

// An employer guide as printed.
struct TDadosGuiaEmpresa {
    std::string linha;  // CO_BARRAS, 48 digits
    int tipo = 0;
    std::string inscricao;  // digits as stored
    std::string razaoSocial, logradouro, ddd, telefone, cep, bairro, cidade, uf, fpas, cnae;
    int simples = 0;
    std::string banco, agencia;
    TDateTime recolhimento = NullDate, quitacao = NullDate, processamento = NullDate;

    static TDadosGuiaEmpresa De(TGuiaEmpresa& guia);
};

// One component's five values on a worker guide.
struct TValoresComponente {
    double deposito = 0, jam = 0, multa = 0, contribuicao = 0, multaContribuicao = 0;
};

// A worker guide as printed.
struct TDadosGuiaTrabalhador {
    std::string linha;
    std::string pis;  // 11 digits
    std::string nome;
    TDateTime admissao = NullDate, nascimento = NullDate, opcao = NullDate, movimentacao = NullDate,
              dissidio = NullDate;
    int categoria = 0;
    std::string ctps, serieCtps, codigoMovimentacao;
    int avisoPrevio = 0;
    int tipoTomador = 0;
    int64_t inscricaoTomador = 0;
    // Month before termination, termination month, indemnified notice, termination fine.
    std::array<double, 4> bases{};
    std::array<TValoresComponente, 4> componentes{};

    static TDadosGuiaTrabalhador De(TGuiaTrabalhador& guia);
};

class TRelGuiaPadrao : public TDocumento {
public:
    TRelGuiaPadrao();

    std::string Titulo() const override { return tituloPreview_; }
    TPapel Papel() const override { return PapelA4Retrato(); }

    void DefineTituloPreview(std::string titulo) { tituloPreview_ = std::move(titulo); }
    // The program's version with its date, as printed after "Versão do Aplicativo: ".
    void DefineVersao(std::string versao) { versao_ = std::move(versao); }
    // The moment printed as the generation date (default: when the document was made).
    void DefineEmissao(TDateTime momento) { emissao_ = momento; }

    // Registration as on the guide: type 1 with the CNPJ mask; otherwise the number as stored.
    static std::string InscricaoGuia(int tipo, const std::string& numero);
    // The guide identifier: characters 28–44 of the barcode of the line, trimmed.
    static std::string IdentificadorDaLinha(const std::string& linha);
    // The postal code with the mask "00.000-000"; empty when there is none.
    static std::string CepGuia(const std::string& cep);

protected:
    // A box with its label in small letters at the top and the value under it.
    static void Campo(TPagina& pagina, double x, double y, double largura, double altura, const std::string& rotulo,
                      const std::string& valor, Alinhamento alinhamento = Alinhamento::Esquerda);

    double Margem() const { return 10; }
    double Largura() const { return Papel().largura - 2 * Margem(); }

    std::string tituloPreview_ = "Relatório";
    std::string versao_;
    TDateTime emissao_;
};

}  // namespace quil

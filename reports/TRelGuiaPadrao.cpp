/*
 * Supplies the guide printing helpers. TDadosGuiaEmpresa::De and TDadosGuiaTrabalhador::De flatten
 * a guide, with its employer, worker, link and termination, into plain data. TRelGuiaPadrao
 * formats registrations, CEPs and the identifier inside a typeable line, and draws boxed fields.
 * The version text and emission time are taken once, at construction.
 */
#include "reports/TRelGuiaPadrao.h"

#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "guides/CodigoBarras.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "reports/TRelPadrao.h"

namespace quil {

TDadosGuiaEmpresa TDadosGuiaEmpresa::De(TGuiaEmpresa& guia) {
    TDadosGuiaEmpresa d;
    TEmpresa& e = guia.Empresa();
    TEndereco& end = e.Endereco();
    d.linha = guia.LinhaDigitavel;
    d.tipo = e.TipoInscricao;
    d.inscricao = e.Inscricao;
    d.razaoSocial = e.RazaoSocial;
    d.logradouro = end.Logradouro;
    d.ddd = e.DDD;
    d.telefone = e.Telefone;
    d.cep = end.CEP;
    d.bairro = end.Bairro;
    d.cidade = end.Cidade;
    d.uf = end.UF;
    d.fpas = e.FPAS;
    d.cnae = e.CNAE;
    d.simples = e.Simples;
    d.banco = guia.Banco;
    d.agencia = guia.Agencia;
    d.recolhimento = guia.DataRecolhimento;
    d.quitacao = guia.DataQuitacao;
    d.processamento = guia.DataProcessamento;
    return d;
}

TDadosGuiaTrabalhador TDadosGuiaTrabalhador::De(TGuiaTrabalhador& guia) {
    TDadosGuiaTrabalhador d;
    const TTrabalhador& t = guia.Trabalhador();
    const TVinculo& v = guia.Vinculo();
    const TRescisao& r = guia.Rescisao();
    d.linha = guia.LinhaDigitavel;
    d.pis = t.Pis;
    d.nome = t.Nome;
    d.nascimento = t.Nascimento;
    d.ctps = t.Ctps;
    d.serieCtps = t.SerieCtps;
    d.admissao = v.Chave.Admissao;
    d.categoria = v.Chave.Categoria;
    d.opcao = v.Opcao;
    d.movimentacao = v.DataMovimentacao;
    d.codigoMovimentacao = v.Movimentacao;
    d.avisoPrevio = v.AvisoPrevio;
    d.tipoTomador = v.TipoTomador;
    d.inscricaoTomador = v.InscricaoTomador;
    d.dissidio = r.DataDissidio;
    // Four bases are copied, then each of the four termination components as five values.
    d.bases = {r.RemuneracaoAnterior, r.RemuneracaoRescisao, r.AvisoPrevio, guia.BaseMultaRescisoria};
    for (int i = 0; i < 4; ++i) {
        const ComponenteRescisao& c = r.Componentes[i];
        d.componentes[static_cast<size_t>(i)] = {c.Deposito, c.Jam, c.Multa, c.Contribuicao, c.MultaContribuicao};
    }
    return d;
}

// Taken once, so every page of a guide shows the same version and emission time.
TRelGuiaPadrao::TRelGuiaPadrao() : versao_(TRelPadrao::TextoVersaoPrograma()), emissao_(Agora()) {}

std::string TRelGuiaPadrao::InscricaoGuia(int tipo, const std::string& numero) {
    const std::string digitos = Digitos(numero);
    if (tipo == 1) return FormataCNPJ(digitos);
    // Other kinds as stored: the number, a CEI with its twelve digits.
    const size_t primeiro = digitos.find_first_not_of('0');
    const std::string numeroSemZeros = primeiro == std::string::npos ? std::string() : digitos.substr(primeiro);
    // A kind 2 number with more than twelve significant digits is returned stripped and unpadded.
    if (tipo == 2 && !numeroSemZeros.empty() && numeroSemZeros.size() <= 12)
        return std::string(12 - numeroSemZeros.size(), '0') + numeroSemZeros;
    return numeroSemZeros;
}

std::string TRelGuiaPadrao::IdentificadorDaLinha(const std::string& linha) {
    const std::string barras = BarrasDaLinha(std::string(Apara(linha)));
    // A barcode shorter than 44 characters gives an empty string. Otherwise the 17 characters from
    // position 27 are trimmed and returned; for a barcode of exactly 44 characters, these are its
    // last 17.
    return barras.size() < 44 ? std::string() : std::string(Apara(barras.substr(27, 17)));
}

std::string TRelGuiaPadrao::CepGuia(const std::string& cep) {
    const std::string d = Digitos(cep);
    if (d.empty()) return {};
    // Longer inputs keep their last eight digits, and shorter ones are zero-padded: "1310-100"
    // gives "01310100", printed as "01.310-100".
    const std::string oito = d.size() >= 8 ? d.substr(d.size() - 8) : std::string(8 - d.size(), '0') + d;
    return oito.substr(0, 2) + "." + oito.substr(2, 3) + "-" + oito.substr(5);
}

void TRelGuiaPadrao::Campo(TPagina& pagina, double x, double y, double largura, double altura,
                           const std::string& rotulo, const std::string& valor, Alinhamento alinhamento) {
    // The box has a 0.2 line, with its label in 5.5 pt at the top and the value in bold 8.5 pt
    // placed 5 mm above the box's bottom, so the box height must leave room for both.
    pagina.Retangulo(x, y, largura, altura, 0.2);
    pagina.Texto(x + 1, y + 0.4, largura - 2, 3, rotulo, TFonte{5.5});
    pagina.Texto(x + 1.5, y + altura - 5, largura - 3, 4.5, valor, TFonte{8.5, true}, alinhamento);
}

}  // namespace quil

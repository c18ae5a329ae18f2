#pragma once
// The employer role of an establishment (IC_ESTADO_EMPRESA "E" or "A"): its SIMPLES option,
// CNAE and FPAS codes, the lists the screens and reports show, and insert, update and delete.
#include <cstdint>
#include <string>

#include "registry/TEstabelecimento.h"

namespace quil {

// Orders ListaComSaldo may apply; the clause texts are fixed in the code.
enum class TOrdemEmpresas {
    Nenhuma,
    RazaoSocial,  // name, type, number
    Inscricao,    // type, number
};

class TEmpresa : public TEstabelecimento {
public:
    TEmpresa();
    explicit TEmpresa(TIbxUtils& db);
    ~TEmpresa() override;

    int Simples = 0;           // NU_SIMPLES
    std::string CNAE;          // NU_IBGE, digits (screen maximum 7)
    std::string FPAS;          // NU_INSS, digits (screen maximum 3)
    double SaldoEmpresa = 0;   // SALDO_EMPRESA when the list query has it, else 0

    // The employer (role E or A) with this type and number; false with "0144" on a database
    // error. Nothing found: true, empty result set.
    bool CarregaEmpresa(int tipo, int64_t numero);
    // Every employer by name, type, number; loads the first.
    bool ListaEmpresas();
    // Employers with at least one link, same order.
    bool ListaComVinculos();
    // Employers whose name contains the text (as typed: "%" and "_" are plain characters).
    bool ListaPorRazao(const std::string& texto);
    // Employers with the total of their workers' balances (column SALDO_EMPRESA), for the
    // balance query window. Unless semFiltro, type, number and PIS restrict the list when > 0.
    bool ListaComSaldo(int tipo, bool semFiltro, TOrdemEmpresas ordem, int64_t numero, int64_t pis);
    // In the loaded list, the first row whose number equals the given one (as numbers); loads it.
    bool LocalizaInscricao(const std::string& numero);
    // The employer's links whose category equals (igual) or differs from the given one.
    // A database error gives -1 and "0144". The loaded rows are left alone.
    int ContaVinculos(int tipo, int categoria, bool igual, int64_t numero);

    bool ValidaSimples();  // "0123", "0124", "0213", "0126": every check runs, the last failure stays
    bool ValidaCNAE();     // "0019", "0140"
    bool ValidaFPAS();     // "0070", "0244", "0226", "0429", "0432"

    // Inserts the employer, or gives the employer role to the responsible party's row;
    // "0207" when it is an employer already, "0144" on a database error.
    bool IncluiEmpresa();
    // Updates the employer columns of the row with the object's type and number; "0144".
    bool AlteraEmpresa();
    // Deletes the employer with its links, terminations, complements, balances and registration
    // changes, and its workers left without links, in one transaction. A row that is also the
    // responsible party stays, as responsible party only. A database error sets "0144" and is
    // raised again after the rollback.
    bool ExcluiEmpresa();

protected:
    void Inicializa() override;
    void CarregaRegistro() override;
    void LimpaCampos() override;

private:
    bool Lista(const std::string& resto, const Parametros& parametros = {});
};

}  // namespace quil

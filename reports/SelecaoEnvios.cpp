/*
 * Turns a sent-files selection into SQL text. TextoOrdemEnvio builds the ORDER BY tail from the
 * fixed column choices. FiltroEnvio builds the WHERE clause and appends each bound value to the
 * parameter list at the same step as its "?", so the clause and the list must always be used
 * together. LeSelecaoEnvio fills the selection from the command-line options.
 */
#include "reports/SelecaoEnvios.h"

#include "core/Formatacao.h"
#include "reports/FormatosRelatorio.h"
#include "reports/CatalogoRelatorios.h"

namespace quil {

std::string TextoOrdemEnvio(const TOrdemEnvio& ordem, bool comTrabalhador) {
    if (!ordem.definida) return {};
    // One direction covers both registration columns, so type and number sort together.
    const char* sentidoEmpresa = ordem.empresaDecrescente ? " DESC" : " ASC";
    std::string r;
    switch (ordem.empresa) {
    case TColunaEmpresaEnvio::Inscricao:
        r = std::string("EMP.NU_TIPO_INSCRICAO_ENVIO") + sentidoEmpresa + ", EMP.NU_INSCRICAO_ENVIO" + sentidoEmpresa;
        break;
    case TColunaEmpresaEnvio::RazaoSocial: r = std::string("EMP.NO_RAZAO_SOCIAL") + sentidoEmpresa; break;
    case TColunaEmpresaEnvio::Total: r = std::string("EMP.VR_TOTAL_RECOLHIDO") + sentidoEmpresa; break;
    case TColunaEmpresaEnvio::CodigoBarras: r = std::string("EMP.CO_BARRAS_ENVIO_EMPRESA") + sentidoEmpresa; break;
    }
    // Ties are broken by type and then number, both ascending; for example, RazaoSocial descending
    // gives "EMP.NO_RAZAO_SOCIAL DESC, EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.NU_INSCRICAO_ENVIO".
    // Inscricao already ends with these columns, so it adds nothing here.
    if (ordem.empresa != TColunaEmpresaEnvio::Inscricao) r += ", EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.NU_INSCRICAO_ENVIO";
    // The TRAB columns are added only when the caller asks for them; without comTrabalhador, the
    // worker choice and its direction are ignored.
    if (comTrabalhador) {
        const char* sentido = ordem.trabalhadorDecrescente ? " DESC" : " ASC";
        switch (ordem.trabalhador) {
        case TColunaTrabalhadorEnvio::Pis: r += std::string(", TRAB.NU_PIS_ENVIO") + sentido; break;
        case TColunaTrabalhadorEnvio::Nome: r += std::string(", TRAB.NO_EMPREGADO") + sentido; break;
        case TColunaTrabalhadorEnvio::Admissao: r += std::string(", TRAB.DT_ADMISSAO_ENVIO") + sentido; break;
        case TColunaTrabalhadorEnvio::Valor: r += std::string(", TRAB.VR_TOTAL_RECOLHIDO") + sentido; break;
        }
    }
    return r;
}

std::string FiltroEnvio(const TSelecaoEnvio& s, Parametros& p) {
    std::string r = "WHERE PROT.NU_ARQUIVO = ? ";
    p.emplace_back(s.tipo);
    // The protocol is compared without its dots. If nothing remains, the clause does not filter on
    // protocol, and every protocol of the kind passes.
    const std::string protocolo = SemPontos(s.protocolo);
    if (!protocolo.empty()) {
        r += "AND PROT.CO_PROTOCOLO = ? ";
        p.emplace_back(protocolo);
    }
    if (!s.empresas.empty()) {
        r += "AND " + ListaIn("EMP.NU_INSCRICAO_ENVIO", s.empresas.size()) + " ";
        // The numbers follow the kind and, if present, the protocol, in the list's order, which
        // matches the order of the IN list's placeholders.
        for (int64_t e : s.empresas) p.emplace_back(static_cast<long long>(e));
    }
    return r;
}


bool LeSelecaoEnvio(const TFiltrosRelatorio& f, TSelecaoEnvio& s, TResultadoRelatorio& erro) {
    s.protocolo = f.Valor("--protocolo");
    for (const auto& e : f.Valores("--empresa")) {
        int tipo = 0;
        int64_t numero = 0;
        // Only the number is kept, so the filter matches the registration number whatever its
        // type. The first bad value stops the reading, and the numbers already pushed stay in
        // s.empresas.
        if (!LeInscricaoOpcao(e, tipo, numero)) {
            erro = OpcaoInvalida("--empresa", e);
            return false;
        }
        s.empresas.push_back(numero);
    }
    return true;
}

}  // namespace quil

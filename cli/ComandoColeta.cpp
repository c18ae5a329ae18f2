// quilctl abrir DD/MM/AAAA: opens the collection with a payment date.
// quilctl coleta: the open collection and the edital in force.
#include <cstdio>
#include <string>
#include <vector>

#include "calculation/TAberturaRecolhimento.h"
#include "calculation/TIndices.h"
#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "registry/TResponsavel.h"

namespace quil::cli {

namespace {

// "05/2024, vigência 10/05/2024 à 09/06/2024", or that there is none.
std::string TextoEdital(TAberturaRecolhimento& abertura) {
    // Both an edital date and a validity window are needed. If either is missing, the "no table
    // loaded" text is shown instead.
    const TDateTime edital = TAplicacao::Instancia().DataEditalProRata();
    const std::string janela = abertura.TextoJanela();
    if (edital == NullDate || janela.empty()) return "nenhuma tabela de índices carregada";
    // Month/year of the edital, followed by the window text from the opening object.
    return FormataDataHora("mm/yyyy", edital) + ", vigência " + janela;
}

// Exactly one argument, the payment date as typed. Abre receives the raw text and does the
// checking itself.
int Abrir(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "Uso: quilctl abrir DD/MM/AAAA\n");
        return 2;
    }
    if (!AbrePrograma()) return 1;
    TAplicacao& app = TAplicacao::Instancia();
    int resultado = 0;
    {
        TAberturaRecolhimento abertura(app.BD());
        if (abertura.Abre(args[0])) {
            std::printf("Coleta aberta: data de recolhimento %s.\n", DataTela(app.DataPagamento()).c_str());
        } else {
            // A refused opening is reported with the "FE" prefix on its code and the parameters
            // Abre left. The index-table line follows so the user sees which edital was in force.
            const TDialogoMensagem d =
                ComporMensagem(CodigoComPrefixo("FE", abertura.CodigoMensagem()), mtErro, abertura.ParametrosMensagem());
            std::fprintf(stderr, "%s\n", d.texto.c_str());
            std::fprintf(stderr, "Tabela de índices: %s.\n", TextoEdital(abertura).c_str());
            resultado = 1;
        }
    }
    return resultado;
}

// Takes no arguments; any extra word is reported as unknown with exit 2.
int Coleta(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "Opção desconhecida: %s\n", args[0].c_str());
        return 2;
    }
    if (!AbrePrograma()) return 1;
    TAplicacao& app = TAplicacao::Instancia();
    int resultado = 0;
    {
        TAberturaRecolhimento abertura(app.BD());
        const bool aberta = abertura.CarregaAbertura();
        // The message code is checked before the return value, so a failed read is reported as a
        // database error (exit 1) rather than as "no collection open".
        if (!abertura.CodigoMensagem().empty()) {
            std::fprintf(stderr, "Erro ao ler a abertura da coleta no banco de dados.\n");
            resultado = 1;
        } else if (!aberta) {
            std::printf("Nenhuma coleta aberta.\n");
        } else {
            std::printf("Coleta aberta: data de recolhimento %s.\n", DataTela(abertura.DataPagamento).c_str());
            TResponsavel responsavel(app.BD());
            responsavel.Carrega(abertura.TipoInscricao, abertura.Inscricao);
            std::string linha = "não informado";
            // Only registration types 1 (CNPJ) and 2 (CEI) are formatted; any other type keeps
            // "não informado". The company name is appended only when the responsible party's
            // record was found.
            if (abertura.TipoInscricao == 1 || abertura.TipoInscricao == 2) {
                linha = std::string(abertura.TipoInscricao == 2 ? "CEI " : "CNPJ ") +
                        FormataInscricao(abertura.TipoInscricao, abertura.Inscricao);
                if (responsavel.QuantidadeRegistros() > 0) linha += " " + responsavel.RazaoSocial;
            }
            std::printf("Responsável: %s\n", linha.c_str());
        }
        // The edital line is printed whenever the read succeeded, also when no collection is open.
        if (resultado == 0) std::printf("Edital em vigor: %s.\n", TextoEdital(abertura).c_str());
    }
    return resultado;
}

RegistroComando registroAbrir("abrir", "abrir DD/MM/AAAA", "abre a coleta com a data de recolhimento", Abrir);
RegistroComando registroColeta("coleta", "coleta", "mostra a coleta aberta e o edital em vigor", Coleta);

}  // namespace

}  // namespace quil::cli

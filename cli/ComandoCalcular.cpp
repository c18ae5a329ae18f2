// quilctl calcular: the four components of the terminated links at the open collection's
// payment date, without writing anything.
#include <cstdio>
#include <string>
#include <vector>

#include "calculation/TCalculoVinculos.h"
#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "registry/TInconsistencia.h"
#include "registry/TTabelasReferencia.h"

namespace quil::cli {

namespace {

// Empty text for NullDate; JsonData turns that into a JSON null.
std::string Iso(TDateTime d) { return d == NullDate ? std::string() : FormataDataHora("yyyy-mm-dd", d); }

std::string JsonData(TDateTime d) { return d == NullDate ? "null" : "\"" + Iso(d) + "\""; }

std::string Valor(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v + 0.0);  // + 0.0 turns -0 into 0
    std::string s = b;
    // Still needed: a small negative value such as -0.004 prints as -0.00 despite the + 0.0.
    return s == "-0.00" ? "0.00" : s;
}

std::string JsonTexto(const std::string& s) {
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') r += '\\', r += static_cast<char>(c);
        else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            r += b;
        } else r += static_cast<char>(c);
    }
    return r + "\"";
}

// Left-pads with zeros and never cuts, e.g. Digitos(42, 5) gives 00042.
std::string Digitos(int64_t v, int largura) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < largura) s.insert(s.begin(), '0');
    return s;
}

// Overload for numeric codes, used for the error line in ImprimeTexto.
std::string TextoMensagem(int codigo) { return cli::TextoMensagem(CodigoComPrefixo("", std::to_string(codigo))); }

// The closing refuses a link whose fine base is below the minimum balance of its category.
int MinimoSaldo(const TVinculoCalculo& v, const TCalculo& c) {
    const double base = c.Multa().BaseMulta;
    // The negated comparison also skips the check for a NaN base.
    if (!(base > 0)) return 0;
    int a, m, d;
    // The rate in force is looked up by the termination's year and month.
    DecodeDate(v.entrada.termino, a, m, d);
    const TAliquota* al = TTabelasReferencia::Instancia().AliquotaVigente(v.chave.Categoria, a, m);
    // 449 only when a rate exists and its minimum balance exceeds the base; no rate means no
    // refusal.
    return (al && al->saldoMinimo > base) ? 449 : 0;
}

void ImprimeTexto(const TVinculoCalculo& v, const TCalculo& c, bool ok, int erro, bool detalhe) {
    std::printf("%s  PIS %s  categoria %d  admissão %s  %s\n",
                FormataInscricao(v.chave.TipoInscricao, v.chave.Inscricao).c_str(),
                Digitos(v.chave.Pis, 11).c_str(), v.chave.Categoria, DataTela(v.chave.Admissao).c_str(), v.nome.c_str());
    std::printf("  %-4s %-10s %-10s %12s %12s %12s %12s %12s\n", "comp", "devida", "vencimento", "depósito", "JAM",
                "multa", "contribuição", "multa contr.");
    for (const Componente& k : c.Componentes()) {
        std::printf("  %-4d %-10s %-10s %12s %12s %12s %12s %12s\n", k.codigo, DataTela(k.DataDevida).c_str(),
                    DataTela(k.Vencimento).c_str(), FormataValor(k.Deposito).c_str(), FormataValor(k.Jam).c_str(),
                    FormataValor(k.Multa).c_str(), FormataValor(k.Contribuicao).c_str(),
                    FormataValor(k.MultaContribuicao).c_str());
        if (detalhe) {
            const auto& m = k.memoria;
            std::printf("       competência %s, JAM sobre %s, contribuição %c, %s; base %s, base da multa %s\n",
                        DataTela(k.Competencia).c_str(), DataTela(m.competenciaJam).c_str(), k.IndContribuicao,
                        k.IndEmDia == 'S' ? "em dia" : "em atraso", FormataValor(k.Base).c_str(),
                        FormataValor(k.BaseMulta).c_str());
            if (!m.casoVencimento.empty()) std::printf("       vencimento: %s\n", m.casoVencimento.c_str());
            if (!m.origemIndice.empty())
                std::printf("       índice %.9f de %s\n", m.indice, m.origemIndice.c_str());
            if (!m.origemFatorJam.empty())
                std::printf("       fator de JAM %.9f: %s\n", m.fatorJam, m.origemFatorJam.c_str());
            if (m.taxa > 0)
                std::printf("       alíquota %.4f, com contribuição %.4f, escala %.4f, divisor %d\n", m.taxa,
                            m.taxaContribuicao, m.escala, m.divisor);
            for (const auto& p : m.passos) std::printf("       %s\n", p.c_str());
        }
    }
    if (c.JamSaldo() > 0) std::printf("  JAM do saldo rescisório: %s\n", FormataValor(c.JamSaldo()).c_str());
    // Three endings: the total when computed cleanly, the coded error text, or a note that the
    // calculation returned false with no code.
    if (ok && erro == 0) std::printf("  total: %s\n\n", FormataValor(c.Total()).c_str());
    else if (erro) std::printf("  não calculado: %04d - %s\n\n", erro, TextoMensagem(erro).c_str());
    else std::printf("  não calculado: índice ou fator de JAM não encontrado (veja --detalhe)\n\n");
}

std::string Json(const TVinculoCalculo& v, const TCalculo& c, bool ok, int erro, const std::string& falha) {
    // Inscription and PIS are zero-padded strings so leading zeros survive; the "detalhe" key
    // appears only when the calculation threw.
    std::string s = "{\"chave\": {\"tipo\": " + std::to_string(v.chave.TipoInscricao) + ", \"inscricao\": \"" +
                    Digitos(v.chave.Inscricao, 14) + "\", \"pis\": \"" + Digitos(v.chave.Pis, 11) +
                    "\", \"categoria\": " + std::to_string(v.chave.Categoria) + ", \"admissao\": \"" +
                    Iso(v.chave.Admissao) + "\"}, \"nome\": " + JsonTexto(v.nome) +
                    ", \"sucesso\": " + ((ok && erro == 0) ? "true" : "false") + ", \"erro\": " + std::to_string(erro) +
                    (falha.empty() ? std::string() : ", \"detalhe\": " + JsonTexto(falha)) +
                    ", \"total\": " + Valor(c.Total()) + ", \"jam_saldo\": " + Valor(c.JamSaldo()) +
                    ", \"componentes\": [";
    bool primeiro = true;
    for (const Componente& k : c.Componentes()) {
        if (!primeiro) s += ", ";
        primeiro = false;
        s += "{\"codigo\": " + std::to_string(k.codigo) + ", \"data_devida\": " + JsonData(k.DataDevida) +
             ", \"competencia\": " + JsonData(k.Competencia) + ", \"vencimento\": " + JsonData(k.Vencimento) +
             ", \"ind_contribuicao\": \"" + k.IndContribuicao + "\", \"ind_em_dia\": \"" + k.IndEmDia +
             "\", \"deposito\": " + Valor(k.Deposito) + ", \"jam\": " + Valor(k.Jam) + ", \"multa\": " +
             Valor(k.Multa) + ", \"contribuicao\": " + Valor(k.Contribuicao) + ", \"multa_contribuicao\": " +
             Valor(k.MultaContribuicao) + ", \"base\": " + Valor(k.Base) + ", \"base_multa\": " +
             Valor(k.BaseMulta) + ", \"sucesso\": " + (k.Sucesso ? "true" : "false") + "}";
    }
    return s + "]}";
}

int Calcular(const std::vector<std::string>& args) {
    bool json = false, detalhe = false;
    std::optional<ChaveVinculo> um;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") json = true;
        else if (args[i] == "--detalhe") detalhe = true;
        else if (args[i] == "--vinculo" && i + 5 < args.size()) {
            ChaveVinculo k;
            try {
                // stoi and stoll read a leading number and ignore the rest, so "12abc" reads as
                // 12; only text that does not start with a number throws.
                k.TipoInscricao = std::stoi(args[i + 1]);
                k.Inscricao = std::stoll(args[i + 2]);
                k.Pis = std::stoll(args[i + 3]);
                k.Categoria = std::stoi(args[i + 4]);
            } catch (const std::exception&) {
                std::fprintf(stderr, "Chave de vínculo inválida: use --vinculo TIPO NUMERO PIS CATEGORIA DD/MM/AAAA\n");
                return 2;
            }
            k.Admissao = TextoParaData(args[i + 5]);
            if (!k.Completa()) {
                std::fprintf(stderr, "Chave de vínculo inválida: use --vinculo TIPO NUMERO PIS CATEGORIA DD/MM/AAAA\n");
                return 2;
            }
            um = k;
            i += 5;
        } else {
            std::fprintf(stderr, "Opção desconhecida: %s\n", args[i].c_str());
            return 2;
        }
    }
    if (!AbrePrograma()) return 1;
    TIbxUtils& db = TAplicacao::Instancia().BD();
    int codigo = 0;
    {
        // The calculation records a missing simplified index as a closing inconsistency; a
        // dry run keeps nothing of it.
        TTransacao t(db);
        TCalculoVinculos calc(db);
        // No open payment date: FE0062 and exit 1 before any output.
        if (calc.DataPagamento() == NullDate) {
            std::fprintf(stderr, "%s\n", ComporMensagem("FE0062", mtErro, {}).texto.c_str());
            return 1;
        }
        const auto vinculos = calc.Entradas(um);
        // With --vinculo, an empty list sets exit 1, but the header, or an empty JSON array, is
        // still printed.
        if (um && vinculos.empty()) {
            std::fprintf(stderr, "Vínculo não encontrado ou sem data de desligamento.\n");
            codigo = 1;
        }
        if (!json)
            std::printf("Pagamento em %s, edital de %s: %zu vínculo(s)\n\n", DataTela(calc.DataPagamento()).c_str(),
                        FormataDataHora("mm/yyyy", TCalculo::EditalDoPagamento(calc.DataPagamento())).c_str(),
                        vinculos.size());
        if (json) std::printf("[");
        bool primeiro = true;
        for (const auto& v : vinculos) {
            bool ok = false;
            int erro = 0;
            std::string falha;
            try {
                ok = calc.CalculaVinculo(v.entrada);
                erro = calc.Calculo().Erro();
                // The minimum-balance check runs only on a link that computed cleanly, turning
                // erro 0 into 449.
                if (ok && erro == 0) erro = MinimoSaldo(v, calc.Calculo());
            } catch (const std::exception& e) {
                // Stored data this link cannot be computed with: said on the link, kept in the
                // error log, and the other links go on.
                RegistraErroLog(e.what(), NomeTipoErro(e));
                ok = false;
                // 422 is reported as this link's error, and exit code 1 is set for the whole
                // command.
                erro = 422;
                falha = e.what();
                codigo = 1;
            }
            if (json) {
                // A comma goes before every element but the first, so the array has no trailing
                // comma.
                std::printf("%s\n%s", primeiro ? "" : ",", Json(v, calc.Calculo(), ok, erro, falha).c_str());
                primeiro = false;
            } else {
                ImprimeTexto(v, calc.Calculo(), ok, erro, detalhe);
                if (!falha.empty()) std::printf("  detalhe: %s\n\n", falha.c_str());
            }
        }
        if (json) std::printf("\n]\n");
    }
    // Exit 1 only for a missing selected link or a thrown calculation; links with an error code
    // such as 449 still give 0.
    return codigo;
}

RegistroComando r("calcular", "calcular [--vinculo TIPO NUMERO PIS CAT DD/MM/AAAA] [--detalhe] [--json]",
                  "calcula os depósitos dos vínculos desligados na data de pagamento aberta, sem gravar", Calcular);

}  // namespace

}  // namespace quil::cli

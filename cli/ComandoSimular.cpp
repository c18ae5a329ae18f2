// quilctl simular: what the closing of the open collection would collect, per employer and per
// worker, with the same checks as the window's simulation (refused links leave the collection
// with their reasons kept as closing inconsistencies). Nothing computed is stored.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "guides/TSimulacao.h"
#include "registry/TArvore.h"

namespace quil::cli {

namespace {

// Printed to stdout for --help, and appended to every usage error on stderr.
const char* const kUso =
    "Uso: quilctl simular [--empresa TIPO NUMERO | --vinculo TIPO NUMERO PIS CATEGORIA DD/MM/AAAA] [--detalhe] "
    "[--json]\n"
    "  sem seleção                               todos os vínculos participantes\n"
    "  --empresa TIPO NUMERO                     os vínculos de um empregador (TIPO 1 CNPJ, 2 CEI)\n"
    "  --vinculo TIPO NUMERO PIS CATEGORIA DATA  um vínculo (DATA de admissão DD/MM/AAAA)\n"
    "  --detalhe                                 os quatro componentes de cada trabalhador, com a memória\n"
    "  --json                                    saída em JSON\n";

// Keeps the digits and allows '.', '/' and '-' as separators; any other character fails. It needs
// 1 to 14 digits and a value above zero. For example "12.345/0001-00" gives 12345000100, and "000"
// fails because it reads as 0.
bool LeNumero(const std::string& texto, int64_t& numero) {
    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9') digitos += c;
        else if (c != '.' && c != '/' && c != '-') return false;
    }
    if (digitos.empty() || digitos.size() > 14) return false;
    numero = ParaInteiro64(digitos);
    return numero > 0;
}

// Accepts only "1" or "2", with nothing around them. " 1" and "01" both fail.
bool LeTipo(const std::string& t, int& tipo) {
    if (t != "1" && t != "2") return false;
    tipo = t == "1" ? 1 : 2;
    return true;
}

// Left-pads with zeros to the width and never truncates. Zeros(123, 11) is "00000000123", and a
// 12-digit value comes out with all 12 digits.
std::string Zeros(int64_t v, int largura) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, static_cast<long long>(v));
    return b;
}

// A null or non-positive date becomes an empty string in both formats, and JsonData turns that
// into the JSON literal null.
std::string Data(TDateTime d) { return EhNullDate(d) || d <= 0 ? std::string() : DataTela(d); }
std::string Iso(TDateTime d) { return EhNullDate(d) || d <= 0 ? std::string() : FormataDataHora("yyyy-mm-dd", d); }
std::string JsonData(TDateTime d) { return Iso(d).empty() ? "null" : "\"" + Iso(d) + "\""; }

// Two decimals with a dot. Adding 0.0 and the "-0.00" check make negative zero, and small
// negatives that round to zero, print as "0.00"; for example -0.004 gives "0.00".
std::string Valor(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v + 0.0);
    std::string s = b;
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

// The key as the selection options take it, so that a script can feed it back.
std::string TextoChave(const ChaveVinculo& c) {
    // The fields follow the --vinculo order TIPO NUMERO PIS CATEGORIA DATA. Only the PIS is
    // padded, to 11 digits; the inscrição and category are not. A missing admission gives an empty
    // last field.
    return std::to_string(c.TipoInscricao) + " " + std::to_string(c.Inscricao) + " " + Zeros(c.Pis, 11) + " " +
           std::to_string(c.Categoria) + " " + Data(c.Admissao);
}

// The inscrição and PIS are zero-padded strings of 14 and 11 digits. A missing admission becomes
// an empty string here, not null as JsonData would give.
std::string JsonChave(const ChaveVinculo& c) {
    return "{\"tipo\": " + std::to_string(c.TipoInscricao) + ", \"inscricao\": \"" + Zeros(c.Inscricao, 14) +
           "\", \"pis\": \"" + Zeros(c.Pis, 11) + "\", \"categoria\": " + std::to_string(c.Categoria) +
           ", \"admissao\": \"" + Iso(c.Admissao) + "\"}";
}

// "FE0368 - texto" for a four-digit code, "000372 - texto" for a six-digit one.
std::string Mensagem(const std::string& codigo, const std::vector<std::string>& substituicoes = {}) {
    // Every length other than 6 gets the FE prefix, not only four-digit codes.
    const std::string comPrefixo = codigo.size() == 6 ? codigo : CodigoComPrefixo("FE", codigo);
    std::string texto = ComporMensagem(comPrefixo, mtErro, substituicoes).texto;
    if (codigo.size() == 6) return texto;  // already "000372 - ..."
    return comPrefixo + " - " + texto;
}

// Indexed in step with Componentes: 0 is the month before termination, 3 the fine.
const char* kRotulos[4] = {"Mês Anterior à Rescisão", "Mês de Rescisão", "Aviso Prévio Indenizado", "Multa Rescisória"};

void ImprimeDetalheTexto(const TDetalheSimulacao& d) {
    // A link that couldn't be calculated prints only its message, with its substitutions filled
    // in, and no components.
    if (!d.Sucesso) {
        std::printf("  não calculado: %s\n", Mensagem(d.Codigo, d.Substituicoes()).c_str());
        return;
    }
    // The first three components show a remuneration as their base. The fourth shows its own
    // BaseMulta, labelled as the termination balance.
    const double bases[4] = {d.Remuneracao406, d.Remuneracao407, d.Remuneracao408, d.Componentes[3].BaseMulta};
    for (int i = 0; i < 4; ++i) {
        const Componente& k = d.Componentes[i];
        std::printf("  %d %s: devida %s, %s %s, depósito %s, JAM %s, contribuição %s, multa %s, multa contr. %s\n",
                    k.codigo, kRotulos[i], Data(k.DataDevida).c_str(), i == 3 ? "saldo rescisório" : "remuneração",
                    FormataValor(bases[i]).c_str(), FormataValor(k.Deposito).c_str(), FormataValor(k.Jam).c_str(),
                    FormataValor(k.Contribuicao).c_str(), FormataValor(k.Multa).c_str(),
                    FormataValor(k.MultaContribuicao).c_str());
        // The memory lines of each component are printed indented under it.
        for (const std::string& l : LinhasMemoria(k)) std::printf("      %s\n", l.c_str());
    }
    std::printf("  total do trabalhador %s, total a recolher %s\n", FormataValor(d.TotalTrabalhador).c_str(),
                FormataValor(d.Total).c_str());
}

// The totals and all four components are written whether or not the detail succeeded. The code and
// message are added only on failure.
std::string DetalheJson(const TDetalheSimulacao& d) {
    std::string s = "{\"sucesso\": " + std::string(d.Sucesso ? "true" : "false");
    if (!d.Sucesso) s += ", \"codigo\": \"" + d.Codigo + "\", \"mensagem\": " + JsonTexto(Mensagem(d.Codigo, d.Substituicoes()));
    s += ", \"total_trabalhador\": " + Valor(d.TotalTrabalhador) + ", \"total\": " + Valor(d.Total) +
         ", \"componentes\": [";
    for (int i = 0; i < 4; ++i) {
        const Componente& k = d.Componentes[i];
        if (i) s += ", ";
        s += "{\"codigo\": " + std::to_string(k.codigo) + ", \"data_devida\": " + JsonData(k.DataDevida) +
             ", \"deposito\": " + Valor(k.Deposito) + ", \"jam\": " + Valor(k.Jam) + ", \"multa\": " + Valor(k.Multa) +
             ", \"contribuicao\": " + Valor(k.Contribuicao) + ", \"multa_contribuicao\": " +
             Valor(k.MultaContribuicao) + ", \"base_multa\": " + Valor(k.BaseMulta) + ", \"memoria\": [";
        // Puts a comma before every memory line except the first.
        bool primeiro = true;
        for (const std::string& l : LinhasMemoria(k)) {
            s += (primeiro ? "" : ", ") + JsonTexto(l);
            primeiro = false;
        }
        s += "]}";
    }
    return s + "]}";
}

int Simular(const std::vector<std::string>& args) {
    bool json = false, detalhe = false;
    // 0 means every participating link, 1 one employer and 2 one link, and it is passed to Simula
    // with chave. Once set, a second --empresa or --vinculo no longer matches and is refused as
    // unknown.
    int escopo = 0;
    ChaveVinculo chave;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") json = true;
        else if (a == "--detalhe") detalhe = true;
        else if (a == "--help" || a == "-h") {
            std::printf("%s", kUso);
            return 0;
        } else if (a == "--empresa" && escopo == 0 && i + 2 < args.size()) {
            if (!LeTipo(args[i + 1], chave.TipoInscricao) || !LeNumero(args[i + 2], chave.Inscricao)) {
                std::fprintf(stderr, "Empregador inválido.\n%s", kUso);
                return 2;
            }
            escopo = 1;
            i += 2;
        } else if (a == "--vinculo" && escopo == 0 && i + 5 < args.size()) {
            int64_t categoria = 0;
            if (!LeTipo(args[i + 1], chave.TipoInscricao) || !LeNumero(args[i + 2], chave.Inscricao) ||
                !LeNumero(args[i + 3], chave.Pis) || !LeNumero(args[i + 4], categoria) || categoria > 99) {
                std::fprintf(stderr, "Chave de vínculo inválida.\n%s", kUso);
                return 2;
            }
            chave.Categoria = static_cast<int>(categoria);
            chave.Admissao = TextoParaData(args[i + 5]);
            // The date must parse to a positive value and pass ProblemaData, or the key is
            // refused.
            if (!(chave.Admissao > 0) || ProblemaData(chave.Admissao) != 0) {
                std::fprintf(stderr, "Chave de vínculo inválida.\n%s", kUso);
                return 2;
            }
            escopo = 2;
            i += 5;
        } else {
            std::fprintf(stderr, "Opção desconhecida: %s\n%s", a.c_str(), kUso);
            return 2;
        }
    }
    if (!AbrePrograma()) return 1;
    using D = TResultadoSimulacao::Desfecho;
    int saida = 0;
    try {
        TArvore& arvore = TArvore::Instancia();
        // The tree's own message code is shown when it set one. Otherwise the text is the fixed
        // one about no responsible being registered.
        if (!arvore.RecarregaArvore()) {
            std::fprintf(stderr, "Não foi possível montar a árvore: %s\n",
                         arvore.CodigoMensagem().empty() ? "não existe responsável cadastrado."
                                                         : TextoMensagem(arvore.CodigoMensagem()).c_str());
            return 1;
        }
        TSimulacao simulacao(arvore.BD(), arvore);
        const TResultadoSimulacao r = simulacao.Simula(escopo, chave);
        // When the simulation doesn't conclude, its message is printed, then one tab-separated
        // line per refused link with its reusable key, its tree text and the reason, and the exit
        // is 1.
        if (r.desfecho != D::Concluida) {
            std::fprintf(stderr, "%s\n", Mensagem(r.Codigo).c_str());
            for (const TRecusaParticipacao& x : r.Recusas)
                std::fprintf(stderr, "recusado\t%s\t%s\t%s\n", TextoChave(x.Chave).c_str(),
                             arvore.Texto(arvore.NoVinculo(x.Chave)).c_str(), Mensagem(x.Codigo).c_str());
            return 1;
        }
        // The JSON is written in pieces: the employers here, the workers inside the loop below,
        // and the closing brackets after the loop. Items after the first get a leading comma.
        if (json) {
            std::printf("{\"empresas\": [");
            for (size_t i = 0; i < r.Empresas.size(); ++i) {
                const auto& e = r.Empresas[i];
                std::printf("%s\n  {\"tipo\": %d, \"inscricao\": \"%s\", \"razao_social\": %s, \"data_pagamento\": %s, "
                            "\"valor\": %s, \"nao_calculados\": %d}",
                            i ? "," : "", e.TipoInscricao, Zeros(e.Inscricao, 14).c_str(),
                            JsonTexto(e.RazaoSocial).c_str(), JsonData(e.DataPagamento).c_str(),
                            Valor(e.Valor).c_str(), e.NaoCalculados);
            }
            std::printf("\n], \"trabalhadores\": [");
        } else {
            std::printf("Empregadores\n");
            for (const auto& e : r.Empresas)
                std::printf("%s\t%s\t%s\t%s%s\n", FormataInscricao(e.TipoInscricao, e.Inscricao).c_str(),
                            e.RazaoSocial.c_str(), Data(e.DataPagamento).c_str(), FormataValor(e.Valor).c_str(),
                            e.NaoCalculados ? ("\t" + std::to_string(e.NaoCalculados) + " não calculado(s)").c_str()
                                            : "");
            std::printf("\nTrabalhadores\n");
        }
        for (size_t i = 0; i < r.Trabalhadores.size(); ++i) {
            const auto& t = r.Trabalhadores[i];
            // Any worker that couldn't be calculated makes the exit 1, though its line and all the
            // totals are still printed.
            if (!t.Codigo.empty()) saida = 1;
            std::optional<TDetalheSimulacao> d;
            // The detail is computed per worker and only with --detalhe.
            if (detalhe) d = simulacao.Detalha(t.Chave);
            if (json) {
                std::printf("%s\n  {\"chave\": %s, \"nome\": %s, \"total\": %s", i ? "," : "", JsonChave(t.Chave).c_str(),
                            JsonTexto(t.Nome).c_str(), Valor(t.Total).c_str());
                if (!t.Codigo.empty())
                    std::printf(", \"codigo\": \"%s\", \"mensagem\": %s", t.Codigo.c_str(),
                                JsonTexto(Mensagem(t.Codigo)).c_str());
                if (d) std::printf(", \"detalhe\": %s", DetalheJson(*d).c_str());
                std::printf("}");
            } else {
                std::printf("%s\t%s\t%s\t%s\n", FormataPIS(Zeros(t.Chave.Pis, 11)).c_str(), t.Nome.c_str(),
                            Data(t.Chave.Admissao).c_str(),
                            t.Codigo.empty() ? FormataValor(t.Total).c_str()
                                             : ("não calculado: " + Mensagem(t.Codigo)).c_str());
                if (d) ImprimeDetalheTexto(*d);
            }
            // Each worker not calculated is also written to stderr with its key in --vinculo
            // order, so a script can pick it up and run that link alone.
            if (!t.Codigo.empty())
                std::fprintf(stderr, "não calculado\t%s\t%s\t%s\n", TextoChave(t.Chave).c_str(), t.Nome.c_str(),
                             Mensagem(t.Codigo).c_str());
        }
        if (json) std::printf("\n]}\n");
        // Adds up the workers not calculated over all employers. When the sum is above zero,
        // FE0497 reports it with the count filled in.
        int naoCalculados = 0;
        for (const auto& e : r.Empresas) naoCalculados += e.NaoCalculados;
        if (naoCalculados > 0) std::fprintf(stderr, "%s\n", Mensagem("0497", {std::to_string(naoCalculados)}).c_str());
    } catch (const EBancoDados& e) {
        std::fprintf(stderr, "%s (%s)\n", TextoMensagem("0144").c_str(), e.what());
        saida = 1;
    }
    return saida;
}

// Registers the command with its usage line, its description and the handler.
RegistroComando r("simular", "simular [--empresa T N | --vinculo ...] [--detalhe] [--json]",
                  "simula o recolhimento do movimento aberto, por empregador e por trabalhador, sem gravar valores",
                  Simular);

}  // namespace

}  // namespace quil::cli

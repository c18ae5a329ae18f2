/*
 * Produces a synthetic fixed-width payroll file. It starts with a responsible-party line; each
 * employer then gets its own line, one worker line per link, and complement lines for some links;
 * a trailer of nines ends the file. Every line passes through Saida, which numbers the generated
 * lines from 1, applies the single TFalhaFolha (parsed by LeFalhaFolha from "line:action") to the
 * line of that number, and counts emitted lines. GeraFolha hands lines to a callback:
 * GeraLinhasFolha collects them and GravaArquivoFolha writes them to a file. Registration numbers
 * are built from bases through the Calcula functions, so they carry correct check digits.
 */
#include "files/GeradorFolha.h"

#include <charconv>
#include <cstdio>
#include <fstream>

#include "core/Validacao.h"

namespace quil {

using namespace folha;

namespace {

// Names that pass the name rules in every combination (letters only, no triple letters).
constexpr const char* kPrenomes[] = {"ANA",    "BRUNO", "CARLA",  "DANIEL", "ELISA",  "FABIO",  "GABRIELA",
                                     "HUGO",   "IRENE", "JOAO",   "KARINA", "LUCAS",  "MARIANA", "NELSON",
                                     "OLGA",   "PAULO", "RAQUEL", "SERGIO", "TERESA", "VITOR"};
constexpr const char* kSobrenomes[] = {"SILVA",  "SOUZA",   "COSTA",  "PEREIRA", "LIMA",    "ALVES",
                                       "RIBEIRO", "MARTINS", "ROCHA",  "GOMES",   "BARBOSA", "ARAUJO",
                                       "MOURA",  "CARDOSO", "TEIXEIRA", "CORREIA", "MENDES",  "NUNES"};
constexpr const char* kEmpresas[] = {"COMERCIO", "INDUSTRIA", "SERVICOS", "TRANSPORTES", "CONSTRUTORA", "ALIMENTOS"};

// Pads with zeros on the left but never cuts: a number wider than largura comes back whole.
std::string Digitos(int64_t n, int largura) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura) - s.size(), '0');
    return s;
}

// A number of the given width whose digits are not all the same (the CTPS rules refuse those).
std::string NaoRepetido(int64_t n, int largura) {
    // Adding one breaks the repetition, so 1111111 becomes 1111112.
    std::string s = Digitos(n, largura);
    if (MesmoCaractere(s)) s = Digitos(n + 1, largura);
    return s;
}

TDateTime MaisDias(TDateTime d, int dias) { return d + dias; }

int AnoDe(TDateTime d) {
    int a, m, dia;
    DecodeDate(d, a, m, dia);
    return a;
}

std::string Endereco(int n) { return "RUA DAS FLORES " + std::to_string(100 + n % 900); }

// Applies the fault of its line while the lines go out.
class Saida {
public:
    // Keeps references to the fault, the callback and the summary, so it must not outlive the
    // GeraFolha call that builds it.
    Saida(const TFalhaFolha& falha, const std::function<void(std::string_view)>& destino, TResumoGerado& resumo)
        : falha_(falha), destino_(destino), resumo_(resumo) {}

    void operator()(std::string linha) {
        // Lines handed in are numbered from 1 before any fault acts, and falha.linha is matched
        // against this number.
        ++numero_;
        if (falha_.tipo == TFalhaFolha::Tipo::Nenhuma || falha_.linha != numero_) {
            Emite(linha);
            return;
        }
        switch (falha_.tipo) {
        // The named field is overwritten through DefineCampo. When DefineCampo answers false, the
        // line goes out unchanged.
        case TFalhaFolha::Tipo::Campo: DefineCampo(linha, falha_.campo, falha_.valor); Emite(linha); break;
        case TFalhaFolha::Tipo::Apaga: break;
        case TFalhaFolha::Tipo::Duplica: Emite(linha); Emite(linha); break;
        case TFalhaFolha::Tipo::Corta: {
            // LeFalhaFolha lets only digits through for corta. A length beyond the line keeps the
            // whole line.
            size_t n = 0;
            std::from_chars(falha_.valor.data(), falha_.valor.data() + falha_.valor.size(), n);
            Emite(linha.substr(0, n));
            break;
        }
        case TFalhaFolha::Tipo::Insere: Emite(falha_.valor); Emite(linha); break;
        case TFalhaFolha::Tipo::Substitui: Emite(falha_.valor); break;
        // Unreachable, because a Nenhuma fault has already returned above.
        case TFalhaFolha::Tipo::Nenhuma: break;
        }
    }

private:
    void Emite(std::string_view linha) {
        // Counts emitted lines, so apaga lowers the total against the generated lines, and duplica
        // or insere raise it.
        ++resumo_.linhas;
        destino_(linha);
    }
    const TFalhaFolha& falha_;
    const std::function<void(std::string_view)>& destino_;
    TResumoGerado& resumo_;
    int numero_ = 0;
};

}  // namespace

int64_t CnpjGerado(int64_t raiz8, int filial) {
    // The root padded to 8 digits and the branch padded to 4 make the 12-digit base that
    // CalculaDigitosCNPJ expects.
    const std::string base = Digitos(raiz8, 8) + Digitos(filial, 4);
    return std::stoll(base + CalculaDigitosCNPJ(base));
}

int64_t PisGerado(int64_t base10) {
    // Example: base 1100000000 gets check digit 6 and gives PIS 11000000006.
    const std::string base = Digitos(base10, 10);
    return std::stoll(base + CalculaDigitoPIS(base));
}

std::string CpfGerado(int64_t base9) {
    const std::string base = Digitos(base9, 9);
    return base + CalculaDigitosCPF(base);
}

std::string LinhaFolha(int tipo) {
    // Starts as a blank line of the layout's width, with the record type and the end marker
    // already in place.
    std::string l(kTamanhoLinha, ' ');
    PoeNumero(l, kTipoRegistro, tipo);
    l[kMarcaFim.pos - 1] = kMarca;
    return l;
}

void PoeTexto(std::string& linha, TCampoLeiaute campo, std::string_view texto) {
    // Positions are 1-based: a field at pos 5 with tam 3 fills indexes 4 to 6, and a line too
    // short is first grown with blanks. Longer texts are cut and shorter ones padded with blanks.
    if (linha.size() < campo.pos - 1 + campo.tam) linha.resize(campo.pos - 1 + campo.tam, ' ');
    for (size_t i = 0; i < campo.tam; ++i) linha[campo.pos - 1 + i] = i < texto.size() ? texto[i] : ' ';
}

void PoeNumero(std::string& linha, TCampoLeiaute campo, int64_t numero) {
    PoeTexto(linha, campo, Digitos(numero, static_cast<int>(campo.tam)));
}

void PoeData(std::string& linha, TCampoLeiaute campo, TDateTime data) {
    // A null date is written as zeros across the whole field; any other date as DDMMYYYY.
    if (data == NullDate) {
        PoeNumero(linha, campo, 0);
        return;
    }
    int a, m, d;
    DecodeDate(data, a, m, d);
    PoeTexto(linha, campo, Digitos(d, 2) + Digitos(m, 2) + Digitos(a, 4));
}

bool DefineCampo(std::string& linha, std::string_view nome, std::string_view valor) {
    const std::string_view t = TArquivo::Campo(linha, 1, 2);
    int tipo = -1;
    // When the type field is not two digits, CampoPorNome receives -1 as the type.
    if (t.size() == 2 && SoDigitos(t)) tipo = (t[0] - '0') * 10 + (t[1] - '0');
    TCampoLeiaute campo;
    if (!CampoPorNome(tipo, nome, campo)) return false;
    PoeTexto(linha, campo, valor);
    return true;
}

bool LeFalhaFolha(std::string_view texto, TFalhaFolha& falha) {
    const size_t doisPontos = texto.find(':');
    // The part before ":" must be a whole positive number, so "0:apaga" and "3x:apaga" are refused
    // and falha is left as it was. Past that point falha is reset, even if the action is then
    // refused.
    if (doisPontos == std::string_view::npos || doisPontos == 0) return false;
    int linha = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + doisPontos, linha);
    if (r.ec != std::errc() || r.ptr != texto.data() + doisPontos || linha <= 0) return false;
    const std::string_view resto = texto.substr(doisPontos + 1);
    const size_t igual = resto.find('=');
    const std::string_view nome = resto.substr(0, igual);
    const std::string valor = igual == std::string_view::npos ? std::string() : std::string(resto.substr(igual + 1));
    falha = TFalhaFolha{};
    falha.linha = linha;
    falha.valor = valor;
    // Keywords are tested first, each in its own form. A keyword in the wrong form that still has
    // "=" falls to the field case, so "5:apaga=x" or "5:corta=abc" changes a field named apaga or
    // corta. Any other "name=value" changes that field, and "insere=" inserts an empty line.
    if (nome == "apaga" && igual == std::string_view::npos) falha.tipo = TFalhaFolha::Tipo::Apaga;
    else if (nome == "duplica" && igual == std::string_view::npos) falha.tipo = TFalhaFolha::Tipo::Duplica;
    else if (nome == "corta" && !valor.empty() && SoDigitos(valor)) falha.tipo = TFalhaFolha::Tipo::Corta;
    else if (nome == "insere" && igual != std::string_view::npos) falha.tipo = TFalhaFolha::Tipo::Insere;
    else if (nome == "linha" && igual != std::string_view::npos) falha.tipo = TFalhaFolha::Tipo::Substitui;
    else if (!nome.empty() && igual != std::string_view::npos) {
        falha.tipo = TFalhaFolha::Tipo::Campo;
        falha.campo = std::string(nome);
    } else {
        return false;
    }
    return true;
}

TResumoGerado GeraFolha(const TOpcoesGeradorFolha& op, const TFalhaFolha& falha,
                        const std::function<void(std::string_view)>& destino) {
    TResumoGerado resumo;
    Saida saida(falha, destino, resumo);
    const TDateTime recolhimento = op.recolhimento;

    // 00: the responsible party, an accounting office that is not one of the employers.
    {
        std::string l = LinhaFolha(kResponsavel);
        PoeNumero(l, r00::TipoRemessa, 2);
        PoeNumero(l, r00::TipoInscricao, kTipoInscricaoCNPJ);
        PoeNumero(l, r00::Inscricao, CnpjGerado(99887766));
        PoeTexto(l, r00::Nome, "ESCRITORIO CONTABIL MODELO");
        PoeTexto(l, r00::Contato, "MARIA SOUZA");
        PoeTexto(l, r00::Logradouro, "AVENIDA CENTRAL 1000");
        PoeTexto(l, r00::Bairro, "CENTRO");
        PoeTexto(l, r00::Cep, "01001000");
        PoeTexto(l, r00::Cidade, "SAO PAULO");
        PoeTexto(l, r00::Uf, "SP");
        PoeTexto(l, r00::Telefone, "001132345678");
        PoeTexto(l, r00::Email, "CONTATO@MODELO.COM.BR");
        PoeData(l, r00::DataRecolhimento, recolhimento);
        saida(std::move(l));
    }

    int64_t indice = 0;
    for (int e = 0; e < op.empregadores; ++e) {
        // Employer e gets root 10000000 + e + 1, so the first employer's root is 10000001.
        const int64_t cnpj = CnpjGerado(10000000 + e + 1);
        {
            std::string l = LinhaFolha(kEmpresa);
            PoeNumero(l, r10::TipoInscricao, kTipoInscricaoCNPJ);
            PoeNumero(l, r10::Inscricao, cnpj);
            PoeNumero(l, r10::Zeros, 0);
            // Company names cycle through the six kEmpresas words; the appended number keeps them
            // distinct.
            PoeTexto(l, r10::Nome, std::string(kEmpresas[e % 6]) + " MODELO " + std::to_string(e + 1) + " LTDA");
            PoeTexto(l, r10::Logradouro, Endereco(e));
            PoeTexto(l, r10::Bairro, "JARDIM AMERICA");
            PoeTexto(l, r10::Cep, "04538132");
            PoeTexto(l, r10::Cidade, "SAO PAULO");
            PoeTexto(l, r10::Uf, "SP");
            PoeTexto(l, r10::Telefone, "001133334444");
            PoeTexto(l, r10::Cnae, "4711302");
            PoeNumero(l, r10::Simples, 1);
            PoeNumero(l, r10::Fpas, 507);
            saida(std::move(l));
            ++resumo.empregadores;
        }
        // indice keeps running across employers, so every link in the file gets its own PIS and
        // account number.
        for (int j = 0; j < op.vinculosPorEmpregador; ++j, ++indice) {
            // Bases start at 1100000000, inside the 1000000001 to 2499999999 range that ValidaPIS
            // demands.
            const int64_t pis = PisGerado(1100000000 + indice);
            // The dates cycle with indice. Admission falls up to 2899 days after its base date,
            // movement 15 to 54 days before the collection date, and birth up to 8999 days after
            // its base date.
            const TDateTime admissao = MaisDias(EncodeDate(2010, 1, 4), static_cast<int>(indice % 2900));
            const TDateTime movimentacao = MaisDias(recolhimento, -(15 + static_cast<int>(indice % 40)));
            const TDateTime nascimento = MaisDias(EncodeDate(1970, 1, 1), static_cast<int>(indice % 9000));
            const bool indenizado = indice % 2 == 1;
            std::string l = LinhaFolha(kTrabalhador);
            PoeNumero(l, r40::TipoInscricao, kTipoInscricaoCNPJ);
            PoeNumero(l, r40::Inscricao, cnpj);
            PoeNumero(l, r40::TipoTomador, 0);
            PoeNumero(l, r40::InscricaoTomador, 0);
            PoeNumero(l, r40::Pis, pis);
            PoeData(l, r40::Admissao, admissao);
            PoeNumero(l, r40::Categoria, 1);
            // Twenty first names times eighteen surnames give 360 combinations before the third
            // name shifts; indice 0 gives "ANA SILVA MARTINS".
            PoeTexto(l, r40::Nome, std::string(kPrenomes[indice % 20]) + " " + kSobrenomes[(indice / 20) % 18] + " " +
                                        kSobrenomes[(indice / 360 + 7) % 18]);
            PoeTexto(l, r40::Ctps, NaoRepetido(1000000 + indice % 8000000, 7));
            PoeTexto(l, r40::SerieCtps, NaoRepetido(10000 + indice % 80000, 5));
            PoeNumero(l, r40::Sexo, 1 + indice % 2);
            PoeTexto(l, r40::GrauInstrucao, "07");
            PoeData(l, r40::Nascimento, nascimento);
            PoeNumero(l, r40::Horas, 44);
            PoeNumero(l, r40::Cbo, 4110);  // CBO 004110
            PoeData(l, r40::Opcao, admissao);
            PoeTexto(l, r40::Movimentacao, "I1");
            PoeData(l, r40::DataMovimentacao, movimentacao);
            PoeTexto(l, r40::Saque, "01");
            PoeNumero(l, r40::Aviso, indenizado ? 2 : 1);
            // Odd indices have the notice indemnified and no notice start. Even indices start the
            // notice 30 days before the movement.
            PoeData(l, r40::InicioAviso, indenizado ? NullDate : MaisDias(movimentacao, -30));
            PoeTexto(l, r40::Reposicao, "N");
            PoeData(l, r40::DataDissidio, NullDate);
            PoeNumero(l, r40::ValorDissidio, 0);
            PoeNumero(l, r40::RemuneracaoAnterior, 250000 + indice % 100000);
            PoeNumero(l, r40::RemuneracaoRescisao, 120000 + indice % 90000);
            PoeNumero(l, r40::AvisoPrevio, indenizado ? 250000 + indice % 50000 : 0);
            // Alimony: a share of the links pays a percentage, another an amount.
            const char* pensao = indice % 7 == 3 ? "P" : indice % 7 == 5 ? "V" : "N";
            PoeTexto(l, r40::TipoPensao, pensao);
            PoeNumero(l, r40::PercentualPensao, *pensao == 'P' ? 3000 : 0);
            PoeNumero(l, r40::ValorPensao, *pensao == 'V' ? 50000 : 0);
            // Links whose indice is a multiple of 4 leave the CPF blank.
            if (indice % 4 != 0) PoeTexto(l, r40::Cpf, CpfGerado(100000000 + indice));
            PoeNumero(l, r40::Banco, 104);
            PoeNumero(l, r40::Agencia, 1234);
            PoeNumero(l, r40::Conta, 12345 + indice);
            PoeNumero(l, r40::Saldo, indice % 5 == 0 ? 1234567 : 0);
            saida(std::move(l));
            ++resumo.vinculos;

            // A link gets complements when (indice × 37) % 100 is below the percentage. With 30,
            // indice 1 (37) is skipped and indice 3 (11) gets them.
            if (op.percentualComplementos <= 0 || (indice * 37) % 100 >= op.percentualComplementos) continue;
            // The pair count is clamped to 1 through r43::kPares, and the pairs not used are
            // written as zeros.
            const int pares = std::max(1, std::min(op.paresPorComplemento, r43::kPares));
            const int ano = AnoDe(admissao) + 1;
            for (int tipo = kComplemento1; tipo <= kComplemento1 + 1; ++tipo) {
                // The second complement record is written only when indice is a multiple of 3, so
                // indice 3 gets both records.
                if (tipo > kComplemento1 && indice % 3 != 0) break;
                std::string c = LinhaFolha(tipo);
                PoeNumero(c, r43::TipoInscricao, kTipoInscricaoCNPJ);
                PoeNumero(c, r43::Inscricao, cnpj);
                PoeNumero(c, r43::Zero, 0);
                PoeNumero(c, r43::Zeros, 0);
                PoeNumero(c, r43::Pis, pis);
                PoeData(c, r43::Admissao, admissao);
                PoeNumero(c, r43::Categoria, 1);
                for (int k = 1; k <= r43::kPares; ++k) {
                    // Competences are months of the year after admission: an admission in 2010
                    // gives 201101, 201102 and so on, with values 150100, 150200.
                    PoeNumero(c, r43::Competencia(k), k <= pares ? ano * 100 + k : 0);
                    PoeNumero(c, r43::Valor(k), k <= pares ? 150000 + 100 * k : 0);
                }
                saida(std::move(c));
                ++resumo.registrosComplemento;
                // complementos counts filled pairs and is added once per record written.
                resumo.complementos += pares;
            }
        }
    }

    std::string t = LinhaFolha(kTrailer);
    PoeTexto(t, r90::Noves, std::string(r90::Noves.tam, '9'));
    saida(std::move(t));
    return resumo;
}

std::vector<std::string> GeraLinhasFolha(const TOpcoesGeradorFolha& opcoes, const TFalhaFolha& falha) {
    std::vector<std::string> linhas;
    GeraFolha(opcoes, falha, [&](std::string_view l) { linhas.emplace_back(l); });
    return linhas;
}

bool GravaArquivoFolha(const std::string& caminho, const TOpcoesGeradorFolha& opcoes, const TFalhaFolha& falha,
                       const std::string& fimLinha, TResumoGerado* resumo) {
    // Binary mode writes fimLinha exactly as given, with no newline translation.
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const TResumoGerado r = GeraFolha(opcoes, falha, [&](std::string_view l) {
        f.write(l.data(), static_cast<std::streamsize>(l.size()));
        f.write(fimLinha.data(), static_cast<std::streamsize>(fimLinha.size()));
    });
    // The summary is handed back even when a write failed.
    if (resumo) *resumo = r;
    f.close();
    // The stream is checked after close, so a failed write or flush answers false.
    return static_cast<bool>(f);
}

}  // namespace quil

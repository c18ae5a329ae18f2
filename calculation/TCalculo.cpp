/*
 * Computes the four components of a termination link: previous month, termination month, notice
 * and rescission fine. CalculaVinculo resets the state, derives the edital from the payment date
 * and the fine base, then runs Vencimentos, Competencias and IndicadoresContribuicao in that
 * order. After that it computes the components in order and stops at the first failure. The fine
 * must come last, because its base adds the BaseMulta that the first three components leave.
 * Indices come from IFonteIndices and business-day shifts from ICalendarioCalculo, and each step
 * writes text into the component's memoria.
 */
#include "calculation/TCalculo.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Formatacao.h"

namespace quil {

namespace {

struct Dma {
    int ano, mes, dia;
};

Dma Partes(TDateTime d) {
    Dma r{};
    DecodeDate(d, r.ano, r.mes, r.dia);
    return r;
}

// Counts months from year 0, so differences give whole months: March 2024 is 2024 * 12 + 2 =
// 24290.
int MesesAbsolutos(TDateTime d) {
    const Dma p = Partes(d);
    return p.ano * 12 + (p.mes - 1);
}

// First day of the month `deslocamento` months away from the date's month.
TDateTime PrimeiroDia(TDateTime d, int deslocamento = 0) {
    // January 2024 shifted by -1 gives m = 24287, which yields year 2023 and month 11 + 1 = 12.
    const int m = MesesAbsolutos(d) + deslocamento;
    return EncodeDate(m / 12, m % 12 + 1, 1);
}

// Day `dia` of the month `deslocamento` months away.
TDateTime DiaDoMes(TDateTime d, int dia, int deslocamento = 0) { return PrimeiroDia(d, deslocamento) + (dia - 1); }

// Money values are cut to two decimals with ValorTruncado.
double T(double x) { return ValorTruncado(2, x); }

// Besides converting to upper case, this trims spaces at both ends, so " i1 " compares equal to
// "I1".
std::string Maiusculas(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// NullDate is shown as "00/00/0000" in the memoria texts.
std::string Data(TDateTime d) { return d == NullDate ? "00/00/0000" : FormataDataHora("dd/mm/yyyy", d); }

// Column suffixes indexed by Coorte; the index also picks the entry of the jam and correction
// arrays, so the order must match.
const char* kCoortes[] = {"67", "68", "69", "70", "ATE_0971", "MAIOR_0971"};

// Option cohort column: 0-3 for 1967-1970, 4 up to 22/09/1971, 5 later; -1 none.
int Coorte(TDateTime opcao) {
    // Dates before 1967 also get -1.
    if (opcao == NullDate || opcao <= 0) return -1;
    const Dma o = Partes(opcao);
    if (o.ano >= 1967 && o.ano <= 1970) return o.ano - 1967;
    // Only 1971 dates before 23/09 get column 4; every later date gets 5.
    if (o.ano >= 1971) return opcao < EncodeDate(1971, 9, 23) ? 4 : 5;
    return -1;
}

}  // namespace

// The calendar and index source are held by reference and must outlive the object. The callback
// may be empty and is checked before each call.
TCalculo::TCalculo(const ICalendarioCalculo& calendario, IFonteIndices& indices,
                   std::function<void(int)> registraInconsistencia)
    : calendario_(calendario), indices_(indices), registra_(std::move(registraInconsistencia)) {}

TDateTime TCalculo::EditalDoPagamento(TDateTime pagamento) {
    // A payment from day 10 on uses the same month's edital; before day 10 it uses the previous
    // month's. So 09/05/2024 gives 01/04/2024, and 10/05/2024 gives 01/05/2024.
    return Partes(pagamento).dia >= 10 ? PrimeiroDia(pagamento) : PrimeiroDia(pagamento, -1);
}

double TCalculo::Total() const {
    double t = 0;
    for (const auto& c : componentes_) t += c.Total();
    return t;
}

void TCalculo::Vencimentos(const TEntradaCalculo& e) {
    auto atras = [&](TDateTime d) { return calendario_.AjustaDiaUtil(false, d); };
    auto frente = [&](TDateTime d) { return calendario_.AjustaDiaUtil(true, d); };
    auto& [c406, c407, c408, c400] = componentes_;
    const TDateTime t = e.termino;
    std::string caso;
    // A wage agreement dated after the termination puts all four due dates on day 7 of the
    // following month, moved back to a business day.
    if (e.dissidio != NullDate && e.dissidio > 0 && e.dissidio > t) {
        const TDateTime v = atras(DiaDoMes(e.dissidio, 7, 1));
        c406.DataDevida = c407.DataDevida = c408.DataDevida = c400.DataDevida = v;
        caso = "dissídio posterior ao desligamento: dia 7 do mês seguinte ao dissídio";
    } else if (e.avisoPrevio == 0 || e.avisoPrevio == 1) {
        const TDateTime seguinte = frente(t + 1);
        // A termination on day 7 or later has component 406 due on day 7 of the same month, moved
        // back to a business day.
        if (Partes(t).dia >= 7) {
            c406.DataDevida = atras(DiaDoMes(t, 7));
            caso = "aviso trabalhado, desligamento a partir do dia 7";
        } else {
            // If the next business day after the termination falls past day 7, the day after the
            // termination moved back to a business day is used instead. Otherwise the next
            // business day itself is used, so a termination on day 5 with day 6 a business day
            // gives day 6.
            c406.DataDevida = Partes(seguinte).dia > 7 ? atras(t + 1) : seguinte;
            caso = "aviso trabalhado, desligamento antes do dia 7";
        }
        c407.DataDevida = c408.DataDevida = c400.DataDevida = seguinte;
    } else if (e.avisoPrevio == 2 || e.avisoPrevio == 3) {
        // Indemnified notice: termination on 30/03 gives 09/04 for 400, if that is a business day.
        // It lies past day 7 of a later month, so 407 and 408 fall back to day 7 of April, moved
        // back to a business day.
        c406.DataDevida = atras(DiaDoMes(t, 7));
        c400.DataDevida = atras(t + 10);
        TDateTime d = c400.DataDevida;
        if (Partes(d).dia > 7 && Partes(d).mes != Partes(t).mes) d = atras(DiaDoMes(d, 7));
        c407.DataDevida = c408.DataDevida = d;
        caso = "aviso indenizado";
    } else {
        // Any other notice type leaves the due dates as CalculaVinculo reset them.
        caso = "tipo de aviso prévio inválido: sem data devida";
    }
    for (auto& c : componentes_) c.memoria.casoVencimento = caso;
}

void TCalculo::Competencias(const TEntradaCalculo& e) {
    // The reference month is the wage agreement's when there is one, otherwise the termination's.
    // Component 0 takes the month before it; the others take that month.
    const TDateTime r = (e.dissidio != NullDate && e.dissidio > 0) ? e.dissidio : e.termino;
    componentes_[0].Competencia = PrimeiroDia(r, -1);
    for (int i = 1; i < 4; ++i) componentes_[i].Competencia = PrimeiroDia(r);
    for (auto& c : componentes_) c.Vencimento = calendario_.VencimentoCompetencia(c.Competencia);
}

void TCalculo::IndicadoresContribuicao(const TEntradaCalculo& e) {
    // FPAS 868, category 6 and simples codes 5 and 6 start every component without contribution.
    const char inicial = (e.fpas == 868 || e.categoria == 6 || e.simples == 5 || e.simples == 6) ? 'N' : 'S';
    for (auto& c : componentes_) c.IndContribuicao = inicial;
    const TDateTime inicio = EncodeDate(2002, 1, 1), fim = EncodeDate(2007, 1, 1);
    const bool semPorOpcao =
        (e.fpas != 604 && e.simples == 2) ||
        (e.fpas == 604 && ((e.tipoInscricao == 2 && (e.simples == 1 || e.simples == 2)) ||
                           (e.tipoInscricao == 1 && e.simples != 1 && e.simples != 3)));
    for (int i = 0; i < 3; ++i) {
        auto& c = componentes_[i];
        // The first three components keep the contribution only for competences from 01/2002 to
        // 12/2006.
        if (c.Competencia < inicio || c.Competencia >= fim) c.IndContribuicao = 'N';
        if (semPorOpcao) c.IndContribuicao = 'N';
    }
    // The fine keeps its contribution only for movement I1 with a termination from 2002 on.
    if (!(Maiusculas(e.movimentacao) == "I1" && e.termino >= inicio)) componentes_[3].IndContribuicao = 'N';
}

// Returns -1 when the simplified-index row is missing, reporting 372 through the callback, or when
// the option date has no cohort. Category 2 always uses the last cohort column.
double TCalculo::FatorJam(int categoria, TDateTime competencia, TDateTime opcao, std::string* origem) {
    const auto linha = indices_.IndiceSimplificado(edital_, competencia);
    if (!linha) {
        if (registra_) registra_(372);
        if (origem) *origem = "índice simplificado ausente para o edital " + Data(edital_) + " e a competência " +
                              Data(competencia);
        return -1;
    }
    int coorte = categoria == 2 ? 5 : Coorte(opcao);
    if (coorte < 0) {
        if (origem) *origem = "data de opção sem coluna de JAM (" + Data(opcao) + ")";
        return -1;
    }
    if (origem) *origem = std::string("QMDTBT17_INDICE_SIMPLIFICADO.IN_JAM_OPCAO_") + kCoortes[coorte] + " (edital " +
                          Data(edital_) + ", competência " + Data(competencia) + ")";
    return linha->jam[coorte];
}

// Swaps the edital in only for this lookup and restores it afterwards, so later calls still see
// the link's own edital.
double TCalculo::FatorJamEdital(int categoria, TDateTime competencia, TDateTime opcao, TDateTime edital) {
    const TDateTime anterior = edital_;
    edital_ = edital;
    const double f = FatorJam(categoria, competencia, opcao, nullptr);
    edital_ = anterior;
    return f;
}

double TCalculo::IndiceProRata(TDateTime competenciaJam, TDateTime pagamento, TDateTime competencia, TDateTime opcao,
                               std::string* origem) {
    // A missing pro-rata row returns 0, which CalculaComponente refuses as a non-positive index.
    const auto pr = indices_.IndiceProRata(edital_, pagamento);
    if (!pr) {
        if (origem) *origem = "índice pró-rata ausente para o edital " + Data(edital_) + " e o pagamento " + Data(pagamento);
        return 0;
    }
    // Edital May 2024 with competence March 2024 gives m = 2, the two-month column. A competence
    // after the edital (m < 0) gives 0.
    const int m = MesesAbsolutos(edital_) - MesesAbsolutos(competencia);
    double x = 0;
    const char* coluna = "nenhuma (competência posterior ao edital)";
    if (m >= 2) {
        x = pr->doisMeses;
        coluna = "IN_ATRASO_2_MESES";
    } else if (m == 1) {
        x = pr->umMes;
        coluna = "IN_ATRASO_1_MES";
    } else if (m == 0) {
        x = pr->mes;
        coluna = "IN_ATRASO_MES";
    }
    double fator = 1;
    std::string correcao;
    if (m >= 2) {
        const int dia = Partes(pagamento).dia;
        // A payment up to day 7 uses variant 2 for competences before 09/1989 and variant 1 after.
        // Days 8 and 9 use 2, and day 10 on uses 1.
        const int variante = dia <= 7 ? (competencia < EncodeDate(1989, 9, 1) ? 2 : 1) : dia <= 9 ? 2 : 1;
        const int coorte = Coorte(opcao);
        // Without a cohort the factor stays 1 and no correction is applied.
        if (coorte >= 0) {
            const auto s = indices_.IndiceSimplificado(edital_, competenciaJam);
            if (!s) {
                // Without the correction row the index would be wrong, not merely late: refuse.
                if (origem) *origem = "índice simplificado ausente para a correção (edital " + Data(edital_) +
                                      ", competência " + Data(competenciaJam) + ")";
                return 0;
            }
            fator = (variante == 1 ? s->correcao1 : s->correcao2)[coorte];
            correcao = std::string(", correção ") + (coorte < 4 ? "IN_SIMPLIFICADO_" : "IN_SMPLO_") +
                       std::to_string(variante) + "_OPCAO_" + kCoortes[coorte];
        }
    }
    if (origem) *origem = std::string("QMDTBT18_INDICE_PRORATA.") + coluna + correcao;
    // The index times the correction factor is cut to nine decimals.
    return ValorTruncado(9, x * fator);
}

// Returns false without throwing. erro_ is set only for a missing or non-positive index (372) and
// for negative results (475); the other failures leave only a memoria step.
bool TCalculo::CalculaComponente(Componente& c, const TEntradaCalculo& e) {
    auto& mem = c.memoria;
    c.Calculado = true;
    c.Sucesso = false;
    const bool multa = c.codigo == codMultaRescisoria;
    const std::string mov = Maiusculas(e.movimentacao);
    // Category 5 or movement I3 means no fine: BaseMulta 0 and success.
    if (multa && (e.categoria == 5 || mov == "I3")) {
        c.BaseMulta = 0;
        c.Sucesso = true;
        mem.passos.push_back("categoria 5 ou movimentação I3: sem multa rescisória");
        return true;
    }
    double base = c.Base;
    if (multa) {
        // Components 0 to 2 set their BaseMulta near the end of their own computation (deposit
        // plus JAM), so they must be computed before the fine.
        c.BaseMulta = baseMulta_ + componentes_[0].BaseMulta + componentes_[1].BaseMulta + componentes_[2].BaseMulta;
        base = c.BaseMulta;
        mem.passos.push_back("base da multa com os depósitos e JAM dos meses e do aviso: " + FormataValor(baseMulta_) +
                             " + " + FormataValor(componentes_[0].BaseMulta) + " + " +
                             FormataValor(componentes_[1].BaseMulta) + " + " + FormataValor(componentes_[2].BaseMulta) +
                             " = " + FormataValor(c.BaseMulta));
    }
    // JAM competence: a due date in the competence's own month up to day 10 counts from the month before.
    TDateTime comp = c.Competencia;
    const Dma dv = Partes(c.DataDevida), dc = Partes(c.Competencia);
    const bool devidaAteDia10 =
        c.DataDevida != NullDate && dv.ano == dc.ano && dv.mes == dc.mes && dv.dia <= 10;
    // Competence 01/04 with the due date 07/04 counts JAM from 01/03. The previous-month component
    // is never shifted.
    if (c.codigo != codAnteriorRescisao && devidaAteDia10) comp = PrimeiroDia(c.Competencia, -1);
    mem.competenciaJam = comp;

    double indice = 0, fator = 0;
    // Only late components look up an index and a JAM factor; on-time ones keep both at 0.
    if (c.IndEmDia == 'N') {
        if (multa) {
            const auto g = indices_.IndiceGuia(edital_, c.DataDevida, e.pagamento);
            // A missing guide row leaves the index at 0, which is refused as non-positive below.
            indice = g ? g->indiceMulta : 0;
            mem.origemIndice = "QMDTBT16_INDICE_GUIA_RESCISORIA.VR_INDICE_MULTA_RESCISORIA";
        } else if (c.DataDevida >= c.Vencimento) {
            indice = IndiceProRata(comp, e.pagamento, c.Competencia, e.opcao, &mem.origemIndice);
        } else {
            const auto g = indices_.IndiceGuia(edital_, c.DataDevida, e.pagamento);
            mem.origemIndice = "QMDTBT16_INDICE_GUIA_RESCISORIA.VR_INDICE";
            if (!g) {
                mem.passos.push_back("índice da guia rescisória ausente (edital " + Data(edital_) + ", vencimento " +
                                     Data(c.DataDevida) + ", recolhimento " + Data(e.pagamento) + ")");
                return false;
            }
            indice = g->indice;
        }
        mem.indice = indice;
        // The negated comparison also refuses NaN.
        if (!(indice > 0)) {
            erro_ = 372;
            mem.passos.push_back("índice de atraso ausente ou não positivo");
            return false;
        }
        // JAM applies only when the competence lies at least two months before the edital: edital
        // May with competence March qualifies, April does not.
        if (MesesAbsolutos(edital_) - 2 >= MesesAbsolutos(comp)) {
            fator = FatorJam(e.categoria, comp, e.opcao, &mem.origemFatorJam);
            if (fator < 0) {
                mem.passos.push_back("fator de JAM não encontrado: " + mem.origemFatorJam);
                return false;
            }
        } else {
            mem.origemFatorJam = "competência recente: sem JAM";
        }
        mem.fatorJam = fator;
    }

    // Rates.
    const bool contribuicao = c.IndContribuicao == 'S';
    // Categories 7, and 4 up to 01/01/2003, use the reduced rates; the fine never does.
    const bool reduzida = !multa && (e.categoria == 7 || (e.categoria == 4 && c.Competencia <= EncodeDate(2003, 1, 1)));
    double r, rc, k;
    int n;
    if (multa) {
        n = 5;
        if (contribuicao) {
            r = 0.4;
            rc = 0.5;
            k = 1;
        } else if (mov == "I1" || mov == "I4" || mov == "L") {
            r = 0.4;
            rc = 0;
            k = 0.8;
        } else if (mov == "I2") {
            r = 0.2;
            rc = 0;
            k = 0.4;
        } else {
            mem.passos.push_back("movimentação " + mov + " sem multa rescisória");
            c.Sucesso = true;
            return true;
        }
    } else if (reduzida) {
        r = 0.02;
        rc = 0.025;
        k = contribuicao ? 0.3125 : 0.25;
        n = 5;
    } else {
        r = 0.08;
        rc = 0.085;
        k = contribuicao ? 1.0625 : 1;
        n = 17;
    }
    mem.taxa = r;
    mem.taxaContribuicao = contribuicao ? rc : 0;
    mem.escala = k;
    mem.divisor = n;

    if (c.IndEmDia == 'S') {
        // On time with the normal rates and a base of 1000: deposit 80, contribution 85 - 80 = 5.
        c.Deposito = T(base * r);
        if (contribuicao) c.Contribuicao = T(base * rc) - c.Deposito;
        mem.passos.push_back("em dia");
    } else {
        // Late: the whole debt is base * index * scale, and the other parts are carved out of it.
        // Base 1000, index 1.2, scale 1, JAM factor 0.5 and no contribution give a total of 1200,
        // deposit 80, JAM 40 and fine 1080.
        const double total = T(base * indice * k);
        c.Deposito = T(base * r);
        c.Jam = T(c.Deposito * fator);
        if (contribuicao) {
            c.Contribuicao = multa ? T(base * 0.1) : T(base * rc) - c.Deposito;
            const double resto = total - (c.Deposito + c.Jam + c.Contribuicao);
            // With contribution, the remainder plus JAM is divided by 17, or by 5 for reduced
            // rates and the fine, to give the contribution fine. The rest of the remainder becomes
            // the fine.
            c.MultaContribuicao = T((resto + c.Jam) / n);
            c.Multa = resto - c.MultaContribuicao;
        } else {
            c.Multa = total - (c.Deposito + c.Jam);
        }
        mem.passos.push_back("em atraso: total com encargos " + FormataValor(total));
    }
    // The non-fine components pass their deposit plus JAM on to the fine's base.
    if (!multa) c.BaseMulta = c.Deposito + c.Jam;
    for (double v : {c.Deposito, c.Jam, c.Contribuicao, c.MultaContribuicao, c.Multa, c.Base, c.BaseMulta}) {
        // Any negative value fails the component with 475, which catches an index too small for
        // the parts taken out.
        if (v < 0) {
            erro_ = 475;
            mem.passos.push_back("valor negativo");
            return false;
        }
    }
    c.Sucesso = true;
    return true;
}

bool TCalculo::CalculaVinculo(const TEntradaCalculo& e) {
    // Nothing of the previous link may survive into this one.
    static constexpr int codigos[] = {codAnteriorRescisao, codRescisao, codAvisoPrevio, codMultaRescisoria};
    // Every component is rebuilt empty with its code, so nothing from the previous link survives.
    for (int i = 0; i < 4; ++i) {
        componentes_[i] = Componente{};
        componentes_[i].codigo = codigos[i];
    }
    erro_ = 0;
    jamSaldo_ = 0;
    falhaSaldo_ = false;
    edital_ = EditalDoPagamento(e.pagamento);

    // Fine base.
    const bool temDissidio = e.dissidio != NullDate && e.dissidio > 0;
    std::string origemBase;
    if (temDissidio) {
        baseMulta_ = e.valorDissidio;
        origemBase = "valor do dissídio";
    } else {
        baseMulta_ = e.saldoRescisorio;
        origemBase = "saldo rescisório";
        // The balance's JAM is added only for a positive balance of origin 'C' with an
        // interest-credit date in a month before the edital month.
        if (e.saldoRescisorio > 0 && e.origemSaldo == 'C' && e.creditoJuros) {
            if (MesesAbsolutos(*e.creditoJuros) < MesesAbsolutos(edital_)) {
                std::string origem;
                const double fator = FatorJam(e.categoria, PrimeiroDia(*e.creditoJuros, -1), e.opcao, &origem);
                if (fator < 0) {
                    // Subtracting the balance would understate the fine: refuse the link instead.
                    falhaSaldo_ = true;
                    componentes_[3].memoria.passos.push_back("fator de JAM do saldo não encontrado: " + origem);
                } else {
                    jamSaldo_ = T(e.saldoRescisorio * fator);
                    baseMulta_ += jamSaldo_;
                    componentes_[3].memoria.passos.push_back("JAM do saldo: fator " + std::to_string(fator) + " (" +
                                                             origem + ")");
                }
            }
        }
        // The balance complement is added only when there is no wage agreement.
        baseMulta_ += e.complementoSaldo;
        origemBase += " + complemento de saldo";
    }
    componentes_[0].Base = e.remuneracaoAnterior;
    componentes_[1].Base = e.remuneracaoRescisao;
    componentes_[2].Base = e.valorAvisoPrevio;
    componentes_[3].Base = baseMulta_;
    componentes_[3].memoria.passos.insert(componentes_[3].memoria.passos.begin(),
                                         "base da multa: " + origemBase + " = " + FormataValor(baseMulta_));

    Vencimentos(e);
    Competencias(e);
    IndicadoresContribuicao(e);
    // Paying on the due date itself counts as on time; only a later payment is late.
    for (auto& c : componentes_) c.IndEmDia = e.pagamento > c.DataDevida ? 'N' : 'S';

    for (int i = 0; i < 4; ++i) {
        Componente& c = componentes_[i];
        // A missing balance factor fails the fine without computing it.
        if (i == 3 && falhaSaldo_) {
            c.Calculado = true;
            c.Sucesso = false;
            break;
        }
        const bool ok = CalculaComponente(c, e);
        const double propria = i == 3 ? c.BaseMulta : c.Base;
        // A component whose own base is not positive is still computed, but loses its due date.
        if (!(propria > 0)) c.DataDevida = NullDate;
        // The first failure stops the loop; the components after it stay as they were reset.
        if (!ok) break;
    }
    componentes_[3].JamSaldo = jamSaldo_;
    // True only when all four components succeeded.
    return std::all_of(componentes_.begin(), componentes_.end(), [](const Componente& c) { return c.Sucesso; });
}

}  // namespace quil

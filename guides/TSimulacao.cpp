/*
 * Simulates the termination-balance collection for the tree's participating links and details the
 * calculation of one link. Simula takes the links of a scope (0 for all, 1 for one employer, 2 for
 * one link) from the tree. It checks each link with TParticipacao, computes it with
 * TCalculoVinculos, and builds one row per worker and one per employer with the sum of its
 * computed totals. Refused links are unmarked in the tree and recorded, all inside one
 * transaction; if anything throws, the tree is reloaded to match the rollback. Detalha computes
 * one link on its own, and LinhasMemoria turns a component's memory into readable lines.
 */
#include "guides/TSimulacao.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "calculation/TCalculoVinculos.h"
#include "calculation/TIndices.h"
#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "files/TArquivo.h"
#include "registry/TArvore.h"
#include "registry/TEmpresa.h"
#include "registry/TInconsistencia.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

using D = TResultadoSimulacao::Desfecho;

// A date counts as absent when it is NullDate or not positive.
bool SemData(TDateTime d) { return EhNullDate(d) || d <= 0; }

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

// Zero-padded decimal of the given width: Zeros(372, 4) gives "0372" and Zeros(422, 6) gives
// "000422".
std::string Zeros(int64_t v, int largura) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, static_cast<long long>(v));
    return b;
}

// An absent date gives empty text, so the messages show a blank instead of a default date.
std::string Data(TDateTime d) { return SemData(d) ? std::string() : FormataDataHora("dd/mm/yyyy", d); }
std::string Mes(TDateTime d) { return SemData(d) ? std::string() : FormataDataHora("mm/yyyy", d); }

// The tree keeps its entries by name; the rows come in the links' key order (type, number, PIS,
// admission, category), so that an employer's links are consecutive.
bool OrdemCarga(const TRecArvore& a, const TRecArvore& b) {
    return std::tie(a.TipoInscricao, a.Inscricao, a.Pis, a.DataAdmissao, a.Categoria) <
           std::tie(b.TipoInscricao, b.Inscricao, b.Pis, b.DataAdmissao, b.Categoria);
}

// The code a failed calculation stands for: its own (372 index, 475 negative amount), or 422
// when a row it needed was missing.
int CodigoFalha(const TCalculo& c) { return c.Erro() ? c.Erro() : 422; }

// Computes the link; stored data the calculation cannot take (an impossible date, say) is
// that link's failure, kept in the error log. Database failures go on to the caller.
bool Calcula(TCalculoVinculos& calc, const TEntradaCalculo& entrada, int& codigo) {
    // codigo starts at 0 and stays 0 on success.
    codigo = 0;
    try {
        if (calc.CalculaVinculo(entrada)) return true;
        codigo = CodigoFalha(calc.Calculo());
    } catch (const EBancoDados&) {
        throw;
    } catch (const std::exception& e) {
        RegistraErroLog(e.what(), NomeTipoErro(e));
        codigo = 422;
    }
    return false;
}

}  // namespace

TSimulacao::TSimulacao(TIbxUtils& db, TArvore& arvore) : db_(db), arvore_(arvore) {}

TSimulacao::~TSimulacao() = default;

TResultadoSimulacao TSimulacao::Simula(int escopo, const ChaveVinculo& chave) {
    // A scope outside 0, 1 and 2 is a caller error and is thrown rather than answered as an
    // outcome.
    if (escopo < 0 || escopo > 2) throw std::invalid_argument("escopo de simulação inválido");
    TResultadoSimulacao r;
    // Every early end clears the two lists but keeps Recusas, so a refusal outcome still carries
    // its codes.
    auto termina = [&r](D desfecho, const char* codigo) {
        r.desfecho = desfecho;
        r.Codigo = codigo;
        r.Empresas.clear();
        r.Trabalhadores.clear();
        return r;
    };

    // The participating links of the scope, from the tree's entries.
    std::vector<TRecArvore> selecionados;
    {
        // The tree stays locked only while its entries are copied; the database work below runs on
        // the copies.
        auto trava = arvore_.Trava();
        if (escopo == 0) {
            if (arvore_.ContaParticipantes() < 1) return termina(D::SemParticipantes, "0108");
            for (int i = 0; i < arvore_.Quantidade(); ++i) {
                const TRecArvore e = arvore_.Entrada(i);
                if (e.TipoNo == tnVinculo && e.Estado == emParticipante) selecionados.push_back(e);
            }
        } else if (escopo == 1) {
            // With a positive type the employer is found by type and number, otherwise by the
            // number alone.
            const bool achou = chave.TipoInscricao > 0 ? arvore_.PosicionaEmpresa(chave.TipoInscricao, chave.Inscricao)
                                                       : arvore_.PosicionaEmpresa(chave.Inscricao);
            if (!achou || arvore_.Atual().Estado != 1) return termina(D::SemParticipantes, "0108");
            const TRecArvore empresa = arvore_.Atual();
            // The entries after the employer belong to it while they are links or confirmations
            // with the same type and number; the first other entry ends the walk.
            for (int i = arvore_.IndiceAtual() + 1; i < arvore_.Quantidade(); ++i) {
                const TRecArvore e = arvore_.Entrada(i);
                if (!e.EhVinculoOuConfirmacao() || e.Inscricao != empresa.Inscricao ||
                    e.TipoInscricao != empresa.TipoInscricao)
                    break;
                if (e.TipoNo == tnVinculo && e.Estado == emParticipante) selecionados.push_back(e);
            }
        } else {
            if (!arvore_.PosicionaVinculo(chave, tnVinculo) || arvore_.Atual().Estado != emParticipante)
                return termina(D::SemParticipantes, "0108");
            selecionados.push_back(arvore_.Atual());
        }
    }
    // Without a collection nothing can be computed: said once, not once per link.
    const TDateTime pagamento = TAplicacao::Instancia().DataPagamento();
    if (SemData(pagamento)) return termina(D::SemColeta, "0062");
    // The stable sort brings each employer's links together in key order, while entries with equal
    // keys keep the tree's order.
    std::stable_sort(selecionados.begin(), selecionados.end(), OrdemCarga);

    const TTabelasReferencia& tabelas = tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
    bool recusou = false;
    TTransacao transacao(db_);
    try {
        TCalculoVinculos calc(db_);
        // The calculator's own pay date is checked as well; without it the outcome is the same
        // 0062.
        if (SemData(calc.DataPagamento())) return termina(D::SemColeta, "0062");
        // Each simulation records its refusals from scratch.
        LimpaInconsistenciasArquivo(db_, naRescisao);
        TResponsavel responsavel(db_);
        // Only the database failure code stops the simulation; any other failure to load the
        // responsible lets the checks run with it as it is.
        if (!responsavel.CarregaResponsavel() && responsavel.CodigoMensagem() == "0144")
            throw EBancoDados("leitura do responsável falhou");

        // What the calculation reads of every participating link, in one query.
        std::unordered_map<ChaveVinculo, TVinculoCalculo> entradas;
        {
            std::optional<ChaveVinculo> um;
            // For a single link the query asks only for that key; otherwise every participating
            // link is read.
            if (escopo == 2) um = selecionados.front().Chave();
            for (TVinculoCalculo& v : calc.Entradas(um, {emParticipante})) entradas.emplace(v.chave, std::move(v));
        }
        std::map<std::pair<int, int64_t>, std::string> nomesEmpresas;
        {
            Parametros p;
            std::string sql = "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL FROM QMDTBG02_EMPRESA";
            if (escopo > 0) {
                sql += " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?";
                // For scopes 1 and 2 only one employer is read: the first selected link's, or the
                // key's when nothing was selected.
                p = {static_cast<int>(selecionados.empty() ? chave.TipoInscricao : selecionados.front().TipoInscricao),
                     static_cast<long long>(selecionados.empty() ? chave.Inscricao : selecionados.front().Inscricao)};
            }
            db_.Percorre(sql, p, [&](const TConjunto& c) {
                nomesEmpresas[{c.Field(0).AsInteger(), c.Field(1).AsInt64()}] = Aparado(c.Field(2).AsString());
            });
        }
        auto nomeEmpresa = [&](int tipo, int64_t numero) {
            auto it = nomesEmpresas.find({tipo, numero});
            return it == nomesEmpresas.end() ? std::string() : it->second;
        };

        TParticipacao participacao(db_, arvore_);
        participacao.DefineTabelas(&tabelas);
        // One link object for the checks, its fields set from the rows read above.
        TVinculo memoria(db_);
        memoria.DefineTabelas(&tabelas);
        TArquivo arquivo(db_);
        arquivo.NumeroArquivo = naRescisao;

        TLinhaEmpresaSimulacao atual;
        // The first employer row is opened here, so the loop only has to close a row when the
        // number changes.
        if (!selecionados.empty()) {
            const TRecArvore& p = selecionados.front();
            atual.TipoInscricao = p.TipoInscricao;
            atual.Inscricao = p.Inscricao;
            atual.RazaoSocial = nomeEmpresa(p.TipoInscricao, p.Inscricao);
            atual.DataPagamento = pagamento;
        }
        for (const TRecArvore& e : selecionados) {
            const ChaveVinculo k = e.Chave();
            // Consecutive links of one registration number make one row, whatever their type.
            if (e.Inscricao != atual.Inscricao) {
                r.Empresas.push_back(atual);
                atual = TLinhaEmpresaSimulacao{};
                atual.TipoInscricao = e.TipoInscricao;
                atual.Inscricao = e.Inscricao;
                atual.RazaoSocial = nomeEmpresa(e.TipoInscricao, e.Inscricao);
                atual.DataPagamento = pagamento;
            }
            // The tree is positioned on the link before its node text, the worker's name, is read.
            arvore_.PosicionaVinculo(k, tnVinculo);
            const std::string nomeTrabalhador = arvore_.Texto(e.No);

            auto it = entradas.find(k);
            std::unique_ptr<TVinculo> inteiro;
            TVinculo* vinculo = &memoria;
            if (e.ValidacaoPendente || it == entradas.end()) {
                // Awaiting validation, or without what the calculation needs: loaded whole
                // for its own checks.
                inteiro = std::make_unique<TVinculo>(db_);
                inteiro->DefineTabelas(&tabelas);
                inteiro->Chave = k;
                if (!inteiro->CarregaPorChave()) {
                    // Only the database failure code is thrown; any other load failure skips the
                    // link without a row.
                    if (inteiro->CodigoMensagem() == "0144") throw EBancoDados("leitura do vínculo falhou");
                    continue;  // no longer stored
                }
                vinculo = inteiro.get();
            } else {
                const TEntradaCalculo& en = it->second.entrada;
                // The shared object is refilled from this link's query row before the checks.
                memoria.Chave = k;
                memoria.EstadoMovimento = e.Estado;
                memoria.Movimentacao = Aparado(en.movimentacao);
                memoria.DataMovimentacao = en.termino;
                memoria.Inconsistente = false;
                memoria.Empresa().RazaoSocial = atual.RazaoSocial;
                TRescisao& resc = memoria.Rescisao();
                resc.Chave = k;
                resc.DataDissidio = en.dissidio;
                resc.ValorDissidio = en.valorDissidio;
                resc.RemuneracaoAnterior = en.remuneracaoAnterior;
                resc.RemuneracaoRescisao = en.remuneracaoRescisao;
                resc.AvisoPrevio = en.valorAvisoPrevio;
                resc.OrigemSaldo = std::string(1, en.origemSaldo);
                resc.SaldoRescisorio = en.saldoRescisorio;
                resc.DepositoComplementoSaldo = en.complementoSaldo;
            }
            std::vector<std::string> codigos;
            // A refused link is unmarked in the tree, every code given for it is kept, and it gets
            // no worker row; the outcome then becomes 0368.
            if (!participacao.PodeParticipar(2, *vinculo, "SIMULACAO", &responsavel, &codigos)) {
                participacao.DesmarcaVinculo(e.No);
                recusou = true;
                for (const std::string& c : codigos) r.Recusas.push_back(TRecusaParticipacao{k, c});
                continue;
            }

            TLinhaTrabalhadorSimulacao linha;
            linha.Chave = k;
            linha.Nome = nomeTrabalhador;
            if (it == entradas.end()) {
                // Participating without a termination row to compute from.
                linha.Codigo = "0422";
                // Counted as not computed in its employer row and left out of the employer's
                // amount.
                ++atual.NaoCalculados;
                r.Trabalhadores.push_back(std::move(linha));
                continue;
            }
            const TEntradaCalculo& en = it->second.entrada;
            linha.Movimentacao = en.termino;
            linha.Remuneracao406 = en.remuneracaoAnterior;
            linha.Remuneracao407 = en.remuneracaoRescisao;
            linha.Remuneracao408 = en.valorAvisoPrevio;
            int falha = 0;
            if (!Calcula(calc, en, falha)) {
                // Amounts of a calculation that stopped part-way would mislead: the link shows
                // why it was not computed instead, and the employer's amount leaves it out.
                linha.Codigo = Zeros(falha, 4);
                ++atual.NaoCalculados;
                r.Trabalhadores.push_back(std::move(linha));
                continue;
            }
            const TCalculo& c = calc.Calculo();
            linha.Total = c.Total();
            // A negative total ends the whole simulation. The commit keeps the refusals and
            // unmarks made so far, and the lists are emptied.
            if (linha.Total < 0) {
                transacao.Commit();
                return termina(D::TotalNegativo, "0372");
            }
            linha.Saldo400 = c.Multa().BaseMulta;
            // A fine base below the minimum termination balance of the category in force at
            // the termination takes the link out of the collection.
            const double base = c.Multa().BaseMulta;
            if (base > 0) {
                int a = 0, m = 0, d = 0;
                DecodeDate(en.termino, a, m, d);
                // The rate in force is chosen by the link's category and the termination's year
                // and month; when none is found, the check is skipped.
                const TAliquota* al = tabelas.AliquotaVigente(k.Categoria, a, m);
                if (al && al->saldoMinimo > base) {
                    // The inconsistency carries the responsible's and the employer's
                    // identification, the PIS in 11 digits, the registration in 14 and the
                    // admission as ddmmyyyy.
                    TOrigemInconsistencia o;
                    o.tipoResponsavel = std::to_string(responsavel.TipoInscricao);
                    o.inscricaoResponsavel = responsavel.Inscricao;
                    o.nomeResponsavel = responsavel.RazaoSocial;
                    o.tipoEmpresa = std::to_string(k.TipoInscricao);
                    o.inscricaoEmpresa = Zeros(k.Inscricao, 14);
                    o.nomeEmpresa = atual.RazaoSocial;
                    o.pis = Zeros(k.Pis, 11);
                    o.categoria = std::to_string(k.Categoria);
                    o.admissao = FormataDataHora("ddmmyyyy", k.Admissao);
                    o.nomeEmpregado = nomeTrabalhador;
                    // Recorded with code 449 and the link unmarked, as a refusal; the outcome then
                    // becomes 0368.
                    arquivo.RegistraInconsistencia("", "0", 0, 449, o);
                    participacao.DesmarcaVinculo(e.No);
                    recusou = true;
                    r.Recusas.push_back(TRecusaParticipacao{k, "0449"});
                }
            }
            atual.Valor += linha.Total;
            r.Trabalhadores.push_back(std::move(linha));
        }
        // The last employer row is still open when the loop ends.
        if (!selecionados.empty()) r.Empresas.push_back(atual);
        transacao.Commit();
    } catch (...) {
        // The states changed on the way went back with the database: so must the tree.
        if (transacao.Propria()) arvore_.RecarregaArvore();
        throw;
    }
    // Refusals take precedence: the lists are emptied and only Recusas is returned.
    if (recusou) return termina(D::Recusados, "0368");
    // No worker row at all, as when every selected link was no longer stored.
    if (r.Trabalhadores.empty()) return termina(D::NadaCarregado, "0238");
    r.desfecho = D::Concluida;
    r.Codigo.clear();
    return r;
}

// The link is loaded whole and computed on its own; the codes here have six digits, unlike the
// four in Simula.
TDetalheSimulacao TSimulacao::Detalha(const ChaveVinculo& chave) {
    TDetalheSimulacao d;
    d.Chave = chave;
    const TTabelasReferencia& tabelas = tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
    TVinculo v(db_);
    v.DefineTabelas(&tabelas);
    v.Chave = chave;
    if (!v.CarregaPorChave()) {
        if (v.CodigoMensagem() == "0144") throw EBancoDados("leitura do vínculo falhou");
        d.Codigo = "000422";
        return d;
    }
    // The calculator is created on the first call and kept for the calls that follow.
    if (!detalhe_) detalhe_ = std::make_unique<TCalculoVinculos>(db_);
    TCalculoVinculos& calc = *detalhe_;
    d.DataPagamento = calc.DataPagamento();
    const std::string razao = Maiusculas(Aparado(v.Empresa().RazaoSocial));
    // Type 1 registrations are shown as a 14-digit CNPJ, and any other type as the plain number.
    d.Empresa = (chave.TipoInscricao == 1 ? FormataCNPJ(Zeros(chave.Inscricao, 14)) : std::to_string(chave.Inscricao)) +
                " - " + razao;
    d.Nome = Maiusculas(Aparado(v.Trabalhador().Nome));
    d.Movimentacao = v.DataMovimentacao;
    d.CodigoMovimentacao = v.Movimentacao;
    d.AvisoPrevio = v.DescricaoAvisoPrevio();
    TRescisao& resc = v.Rescisao();
    d.Remuneracao406 = resc.RemuneracaoAnterior;
    d.Remuneracao407 = resc.RemuneracaoRescisao;
    d.Remuneracao408 = resc.AvisoPrevio;
    // Without a pay date the descriptive fields above are still filled, but nothing is computed.
    if (SemData(d.DataPagamento)) {
        d.Codigo = "000062";
        return d;
    }
    int falha = 0;
    d.Sucesso = Calcula(calc, calc.EntradaDe(v), falha);
    const TCalculo& c = calc.Calculo();
    // The components are taken whether or not the calculation succeeded.
    d.Componentes = c.Componentes();
    // The worker's total adds the deposit and the JAM of every component; Total is the
    // calculation's own figure.
    for (const Componente& k : d.Componentes) d.TotalTrabalhador += k.Deposito + k.Jam;
    d.Total = c.Total();
    if (!d.Sucesso) {
        d.Codigo = Zeros(falha, 6);
        // For 372 the parameter is the validity text of the edital for the pay date, used as the
        // second substitution.
        if (falha == 372) d.Parametro = TextoVigencia(false, TCalculo::EditalDoPagamento(d.DataPagamento));
    }
    return d;
}

std::vector<std::string> TDetalheSimulacao::Substituicoes() const {
    // Only code 000372 has substitutions: the edital's month and the parameter.
    if (Codigo != "000372") return {};
    return {SemData(DataPagamento) ? std::string() : Mes(TCalculo::EditalDoPagamento(DataPagamento)), Parametro};
}

std::vector<std::string> LinhasMemoria(const Componente& k) {
    const TMemoriaComponente& m = k.memoria;
    std::vector<std::string> l;
    // Brazilian decimals: comma, no thousands.
    auto decimal = [](double x, int casas) {
        // Fixed decimals with the point turned into a comma: decimal(8.0, 2) gives "8,00".
        char b[48];
        std::snprintf(b, sizeof b, "%.*f", casas, x);
        std::string s = b;
        for (char& ch : s)
            if (ch == '.') ch = ',';
        return s;
    };
    // A component the calculation never reached gets this one line and none of its memory.
    if (!k.Calculado) {
        l.push_back("Não calculado: o cálculo parou em um componente anterior.");
        return l;
    }
    if (!m.casoVencimento.empty()) l.push_back("Vencimento: " + m.casoVencimento + ".");
    l.push_back("Competência " + Mes(k.Competencia) + ", vencimento da competência " + Data(k.Vencimento) +
                (k.IndEmDia == 'S' ? ", recolhimento em dia." : ", recolhimento em atraso."));
    if (!SemData(m.competenciaJam)) l.push_back("Competência do JAM: " + Mes(m.competenciaJam) + ".");
    if (!m.origemIndice.empty()) l.push_back("Índice de atraso " + decimal(m.indice, 9) + " (" + m.origemIndice + ").");
    if (!m.origemFatorJam.empty()) l.push_back("Fator de JAM " + decimal(m.fatorJam, 9) + " (" + m.origemFatorJam + ").");
    // The rate line appears only with a positive rate, shown as a percentage: 0.08 becomes
    // "8,00%".
    if (m.taxa > 0) {
        std::string t = "Alíquota " + decimal(m.taxa * 100, 2) + "%";
        if (m.taxaContribuicao > 0) t += ", com contribuição social " + decimal(m.taxaContribuicao * 100, 2) + "%";
        t += "; escala " + decimal(m.escala, 4) + ", divisor " + std::to_string(m.divisor) + ".";
        l.push_back(t);
    }
    l.push_back(std::string("Contribuição social: ") + (k.IndContribuicao == 'S' ? "devida." : "não devida."));
    // The calculation's own steps close the list, in the order they were recorded.
    for (const std::string& p : m.passos) l.push_back(p);
    return l;
}

}  // namespace quil

/*
 * Loads, lists and changes the balance complements of one link, one tab per complement type, with
 * each message code carrying the current tab's prefix. Carrega sets the link that the later calls
 * use and fills the header texts, the balance figures and the three tabs' rows. IniciaInclusao and
 * ValidaDialogo check before Inclui writes; IniciaExclusao chooses the message before Exclui
 * removes a row. Each call returns a TResultadoComplemento that tells the window the message,
 * where the focus goes and whether to rebuild its views.
 */
#include "ui/TFormComplementos.h"

#include <cmath>
#include <cstdio>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil::ui {

namespace {

// Indexed by aba_, which DefineAba keeps within 0 to kAbas - 1.
const char* const kPrefixos[TFormComplementos::kAbas] = {"43", "44", "45"};

// Amounts are compared in whole cents, so a remuneration of 0.004 rounds to 0 and is refused as
// not positive.
int64_t Centavos(double x) { return std::llround(x * 100); }

}  // namespace

std::string TLinhaComplemento::Competencia() const {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d/%04d", mes, ano);
    return texto;
}

TFormComplementos::TFormComplementos(TIbxUtils& db, TTrabalhador& trabalhador)
    : db_(db), trabalhadorObj_(trabalhador), complemento_(std::make_unique<TComplementoSaldo>(db)) {}

void TFormComplementos::Libera() {
    complemento_.reset();
    carregado_ = false;
}

void TFormComplementos::DefineAba(int aba) {
    if (aba >= 0 && aba < kAbas) aba_ = aba;
}

std::string TFormComplementos::Prefixo() const { return kPrefixos[aba_]; }

double TFormComplementos::TotalAba(int aba) const {
    double soma = 0;
    for (const TLinhaComplemento& l : linhas_[aba]) soma += l.deposito;
    return soma;
}

double TFormComplementos::TotalSaldo() const {
    // The three components summed into totalZevo_ count only while Fechado() holds.
    return saldoAtualizado_ + totalGravado_ + (Fechado() ? totalZevo_ : 0);
}

bool TFormComplementos::Carrega(const ChaveVinculo& chave, int estado) {
    chave_ = chave;
    estado_ = estado;
    // Everything is cleared first, so a failed load leaves empty texts, no rows, zero totals and
    // carregado_ false.
    carregado_ = false;
    empresa_.clear();
    trabalhador_.clear();
    for (auto& l : linhas_) l.clear();
    saldoAtualizado_ = totalGravado_ = totalZevo_ = 0;
    if (!complemento_) return false;
    try {
        if (!trabalhadorObj_.CarregaPorChave(chave) || trabalhadorObj_.QuantidadeRegistros() == 0) return false;
        TVinculo& v = trabalhadorObj_.Vinculo();
        empresa_ = FormataInscricao(chave.TipoInscricao, chave.Inscricao) + " - " + v.Empresa().RazaoSocial;
        trabalhador_ = FormataPIS(trabalhadorObj_.Pis) + " - " + trabalhadorObj_.Nome;
        TRescisao& r = v.Rescisao();
        // A positive ValorDissidio replaces the balance; otherwise SaldoRescisorio 1000 and
        // JamSaldo 50 give 1050.
        saldoAtualizado_ = r.ValorDissidio > 0 ? r.ValorDissidio : r.SaldoRescisorio + r.JamSaldo;
        totalGravado_ = r.DepositoComplementoSaldo;
        for (int c : {ccAnteriorRescisao, ccRescisao, ccAvisoPrevio})
            totalZevo_ += r.Componentes[c].Deposito + r.Componentes[c].Jam;

        if (!complemento_->CarregaComplementos(chave)) return false;
        for (complemento_->PrimeiroRegistro(); !complemento_->Fim(); complemento_->ProximoRegistro()) {
            // A link without complements reads as one row with empty complement columns.
            const int tipo = ParaInteiro(complemento_->Complemento);
            // Only types from tcNaoRecolhido to tcNaoIndividualizado are kept, and type t goes to
            // tab t - 1, the inverse of the aba_ + 1 written elsewhere.
            if (tipo < tcNaoRecolhido || tipo > tcNaoIndividualizado) continue;
            linhas_[tipo - 1].push_back(TLinhaComplemento{ParaInteiro(complemento_->Ano), ParaInteiro(complemento_->Mes),
                                                         complemento_->Remuneracao, complemento_->Deposito});
        }
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return false;
    }
    carregado_ = true;
    return true;
}

std::string TFormComplementos::MotivoNovo() const {
    if (!carregado_) return "Selecione um trabalhador na aba Movimento.";
    if (Fechado()) return "Movimento fechado: retire o fechamento para mudar os complementos.";
    return {};
}

std::string TFormComplementos::MotivoExcluir() const {
    // An empty reason means the command is allowed; the empty-tab reason is added only when Novo
    // would be allowed.
    std::string motivo = MotivoNovo();
    if (motivo.empty() && linhas_[aba_].empty()) motivo = "Não há complemento nesta aba para excluir.";
    return motivo;
}

std::string TFormComplementos::MotivoSimulacao() const {
    if (SimulacaoHabilitada()) return {};
    if (Fechado()) return "Movimento fechado: a simulação é só para quem participa do movimento.";
    return "Marque a participação do trabalhador no movimento para simular.";
}

// Also builds success messages: callers set feito themselves, and the code always carries the
// tab's prefix.
TResultadoComplemento TFormComplementos::Falha(const std::string& codigo, int tipo) {
    TResultadoComplemento r;
    r.codigo = CodigoComPrefixo(Prefixo(), codigo);
    r.tipo = tipo;
    return r;
}

TResultadoComplemento TFormComplementos::IniciaInclusao() {
    if (TAplicacao::Instancia().DataPagamento() == NullDate) {
        TResultadoComplemento r = Falha("0062", mtErro);
        r.focoNaArvore = true;
        return r;
    }
    complemento_->Limpa();
    complemento_->Chave = chave_;
    try {
        // A database error here or in ValidaDialogo becomes code 0144 after it is logged.
        if (!complemento_->PodeTerComplemento()) return Falha(complemento_->CodigoMensagem(), mtErro);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144", mtErro);
    }
    TResultadoComplemento r;
    r.feito = true;
    return r;
}

TResultadoComplemento TFormComplementos::ValidaDialogo(const std::string& mes, const std::string& ano,
                                                      const std::string& remuneracao) {
    const std::string m(Apara(mes)), a(Apara(ano));
    // The checks run in a fixed order (month, year, remuneration, competence, duplicate), and the
    // first one that fails is the one reported.
    if (m.empty()) return Falha("0278", mtErro);
    if (a.empty()) return Falha("0279", mtErro);
    if (Centavos(ParaValor(remuneracao)) <= 0) return Falha("0274", mtErro);
    complemento_->Limpa();
    complemento_->Chave = chave_;
    complemento_->Complemento = std::to_string(aba_ + 1);
    complemento_->Mes = m;
    complemento_->Ano = a;
    complemento_->Remuneracao = ParaValor(remuneracao);
    try {
        if (!complemento_->ValidaCompetencia(true)) {
            TResultadoComplemento r = Falha(complemento_->CodigoMensagem(), mtErro);
            r.focoNoMes = true;
            return r;
        }
        Parametros p = ParametrosChave(chave_);
        p.insert(p.end(), {Parametro(aba_ + 1), Parametro(ParaInteiro(a)), Parametro(ParaInteiro(m))});
        // A row that already exists for this link, type, year and month is refused with 0292, so
        // each competence is included once per tab.
        if (!db_.Query("SELECT NU_INSCRICAO FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " + FiltroChaveVinculo("") +
                           " AND NU_COMPLEMENTO = ? AND AA_COMPETENCIA = ? AND MM_COMPETENCIA = ?",
                       p)
                 ->IsEmpty())
            return Falha("0292", mtErro);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144", mtErro);
    }
    TResultadoComplemento r;
    r.feito = true;
    return r;
}

TResultadoComplemento TFormComplementos::Inclui(const std::string& mes, const std::string& ano,
                                               const std::string& remuneracao) {
    const double valor = ParaValor(remuneracao);
    if (!complemento_->Adiciona(chave_, aba_ + 1, std::string(Apara(ano)), std::string(Apara(mes)), valor)) {
        const std::string codigo = complemento_->CodigoMensagem();
        TResultadoComplemento r = Falha(codigo, mtErro);
        if (codigo == "0372") r.parametros = complemento_->Parametros0372();
        // The complement and the total went back together; the views follow the database.
        r.reconstroi = codigo == "0144";
        return r;
    }
    TResultadoComplemento r = Falha("0078", mtInformacao);
    r.feito = true;
    // Rows and totals are read again from the database; if that fails, the window is told to
    // rebuild its views.
    if (!Recarrega()) r.reconstroi = true;
    return r;
}

TResultadoComplemento TFormComplementos::IniciaExclusao() const {
    TResultadoComplemento r;
    // An empty tab answers with an information message and feito false; otherwise feito true lets
    // the window go on to ask the confirmation.
    r.codigo = CodigoComPrefixo(Prefixo(), linhas_[aba_].empty() ? "0290" : "0036");
    r.tipo = linhas_[aba_].empty() ? mtInformacao : mtConfirmacao;
    r.feito = !linhas_[aba_].empty();
    return r;
}

TResultadoComplemento TFormComplementos::Exclui(int linha) {
    // The index counts within the current tab's rows as last loaded; out of range, it gets the
    // same 0290 that an empty tab gets.
    if (linha < 0 || linha >= static_cast<int>(linhas_[aba_].size())) return Falha("0290", mtInformacao);
    const TLinhaComplemento l = linhas_[aba_][static_cast<std::size_t>(linha)];
    if (!complemento_->Remove(chave_, aba_ + 1, l.ano, l.mes)) {
        TResultadoComplemento r = Falha(complemento_->CodigoMensagem(), mtErro);
        r.reconstroi = true;
        return r;
    }
    TResultadoComplemento r = Falha("0068", mtInformacao);
    r.feito = true;
    if (!Recarrega()) r.reconstroi = true;
    return r;
}

}  // namespace quil::ui

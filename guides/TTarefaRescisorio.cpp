/*
 * Runs the termination file as a background job. Executa creates a TArqRescisorio on the database
 * and connectivity, hands it the test hook and temporary folder, and lets it process. Finaliza
 * turns the outcome into messages. Findings go through a separate cursor and are confirmed by a
 * scope guard whether Processa returns or throws.
 */
#include "guides/TTarefaRescisorio.h"

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"

namespace quil {

TTarefaRescisorio::TTarefaRescisorio(TIbxUtils& db, IConectividade& conectividade)
    : db_(db), conectividade_(conectividade) {}

TTarefaRescisorio::~TTarefaRescisorio() = default;

std::vector<std::string> TTarefaRescisorio::Etapas() const {
    return {"Calculando ZEVO", "Acessando Velunda", "Enviando Informações"};
}

// Resultado takes the file's code even on success, so Finaliza must test Sucesso before reading
// it.
void TTarefaRescisorio::Executa(IProgresso& progresso) {
    Resultado.clear();
    erro_.clear();
    arquivo_ = std::make_unique<TArqRescisorio>(db_, conectividade_);
    TArqRescisorio& a = *arquivo_;
    if (AntesDoCommit) a.AntesDoCommit = AntesDoCommit;
    if (!PastaTemp.empty()) a.PastaTemp = PastaTemp;
    a.DefineProgresso(&progresso);
    // Findings go through a statement of their own, kept whatever becomes of the file.
    a.CriaCursor();
    // The guard's destructor runs on return and during unwinding. A database error inside it is
    // only registered, so it never replaces an exception already in flight.
    struct Confirma {
        TArqRescisorio& a;
        ~Confirma() {
            try {
                a.ConfirmaInconsistencias();
            } catch (const EBancoDados& e) {
                RegistraFalhaBanco(e);
            }
        }
    } confirma{a};
    if (a.Processa()) Sucesso = true;
    Resultado = a.CodigoMensagem();
}

// erro may be null. When the file object was built, its code replaces whatever Resultado held.
void TTarefaRescisorio::Falhou(const std::exception* erro) {
    if (erro) erro_ = erro->what();
    if (arquivo_) Resultado = arquivo_->CodigoMensagem();
}

// Counts the rows for file number 3 in the inconsistency table. A database error reads as none.
bool TTarefaRescisorio::TemInconsistencias() const {
    try {
        auto r = db_.Query("SELECT COUNT(*) AS QT FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3");
        return r->FieldByName("QT").AsInteger() > 0;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return false;
    }
}

void TTarefaRescisorio::Finaliza() {
    if (Sucesso) {
        // The opening row went with the file's commit; the program's date follows.
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        if (MostraMensagens) MostraMensagem("990245", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // The success path above does its work even in silent mode; only failures stop here.
    if (Cancelado || !MostraMensagens) return;
    const TArqRescisorio* a = arquivo_.get();
    // A protocol sent but not committed is reported with its number and the kept file, and nothing
    // else follows.
    if (a && a->ProtocoloSemCommit) {
        MostraMensagemLista("FE0491", mtErro, kBotoesOK, {a->NumeroProtocolo, a->ArquivoMantido}, mbOK);
        return;
    }
    const std::string codigo = Resultado;
    // Codes compare as four-character text, so 0157 through 0173 are shown here and the
    // inconsistency offer may still follow. 0493 carries the send's return value, or -1 without a
    // file object, and ends here.
    if (codigo.size() == 4 && codigo >= "0157" && codigo <= "0173") {
        MostraMensagem("FE" + codigo, mtErro, kBotoesOK, mbOK);
    } else if (codigo == "0493") {
        MostraMensagem("FE0493", mtErro, kBotoesOK, mbOK, std::to_string(a ? a->RetornoEnvio : -1));
        return;
    }
    if (TemInconsistencias()) {
        if (MostraMensagem("FE0367", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim && Ganchos.MostraRelatorio)
            Ganchos.MostraRelatorio();
        return;
    }
    // Those codes were already shown, so no generic error is added.
    if (codigo.size() == 4 && codigo >= "0157" && codigo <= "0173") return;
    // Failed without a finding to show: never in silence.
    if (!erro_.empty()) MostraMensagem("FE0492", mtErro, kBotoesOK, mbOK, erro_);
    else if (!codigo.empty()) MostraMensagem("FE" + codigo, mtErro, kBotoesOK, mbOK);
    else MostraMensagem("FE0492", mtErro, kBotoesOK, mbOK, "o arquivo não foi gerado");
}

}  // namespace quil

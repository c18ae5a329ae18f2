/*
 * Reads a file whole into Linhas, split on CR, LF or CRLF, records findings through a cursor of
 * its own, and cuts fixed-position fields out of lines. AbreLeitura checks the path, marks the
 * object open in mode 'L', then loads the lines; CarregaLinhas throws unless that state is set.
 * RegistraInconsistencia stores each finding under NumeroArquivo and sets the message code to four
 * digits; when the insert answers 396 it sets "0396" and throws EAbortoArquivo.
 */
#include "files/TArquivo.h"

#include <filesystem>
#include <fstream>

namespace quil {

namespace fs = std::filesystem;

TArquivo::TArquivo() : inconsistencia_(std::make_unique<TInconsistencia>()) {}

TArquivo::TArquivo(TIbxUtils& db) : TNegocio(db), inconsistencia_(std::make_unique<TInconsistencia>(db)) {}

TArquivo::~TArquivo() = default;

void TArquivo::CriaCursor() {
    // The cursor is owned here and Cursor points to it; ConfirmaInconsistencias commits only when
    // CriaCursor has run.
    cursorProprio_ = BD().PreparaComTransacaoPropria(TInconsistencia::SqlInclusao());
    Cursor = cursorProprio_.get();
}

void TArquivo::ConfirmaInconsistencias() {
    if (cursorProprio_) cursorProprio_->Confirma();
}

bool TArquivo::VerificaCaminho(bool naoAberto) {
    if (NomeArquivo.empty()) return false;
    const fs::path p(NomeArquivo);
    std::error_code ec;
    // A bare file name has no parent and passes; a parent that is not a directory, or cannot be
    // checked, fails.
    if (p.has_parent_path() && !fs::is_directory(p.parent_path(), ec)) return false;
    if (naoAberto && Aberto) return false;
    return true;
}

bool TArquivo::AbreLeitura() {
    if (!VerificaCaminho(true)) return false;
    std::error_code ec;
    if (!fs::is_regular_file(NomeArquivo, ec)) return false;
    Aberto = true;
    Modo = 'L';
    Linhas.clear();
    if (!CarregaLinhas()) {
        // Aberto is reset so the object does not stay open on a failed read; Modo keeps 'L'.
        Aberto = false;
        return false;
    }
    return true;
}

bool TArquivo::CarregaLinhas() {
    if (!Aberto) throw std::runtime_error("Arquivo não aberto para Leitura.");
    if (Modo != 'L') throw std::runtime_error("Execução não permitida pois o Arquivo não está aberto para Leitura.");
    // One read of the whole file into a buffer of its size: large files (a payroll of 100k
    // links is 40 MB) would otherwise grow and copy their text several times.
    std::ifstream f(NomeArquivo, std::ios::binary | std::ios::ate);
    if (!f) return false;
    const std::streamoff tamanho = f.tellg();
    if (tamanho < 0) return false;
    std::string texto(static_cast<size_t>(tamanho), '\0');
    f.seekg(0);
    if (!f.read(texto.data(), tamanho)) return false;
    Linhas = DivideLinhas(texto);
    return true;
}

void TArquivo::Fecha() {
    if (!Aberto) return;
    Aberto = false;
    Modo = 0;
}

std::vector<std::string> TArquivo::DivideLinhas(std::string_view texto) {
    std::vector<std::string> linhas;
    size_t quebras = 0;
    for (size_t i = 0; i < texto.size(); ++i)
        quebras += texto[i] == '\n' || (texto[i] == '\r' && (i + 1 == texto.size() || texto[i + 1] != '\n'));
    linhas.reserve(quebras + 1);
    size_t inicio = 0;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            linhas.emplace_back(texto.substr(inicio, i - inicio));
            // For CRLF the LF is skipped so one line ends there: "a\r\nb" gives "a","b", while
            // "a\n\nb" gives "a","","b".
            if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            inicio = i + 1;
        }
    }
    // Text after the last break becomes the last line; a trailing break adds no empty line.
    if (inicio < texto.size()) linhas.emplace_back(texto.substr(inicio));
    return linhas;
}

void TArquivo::CarregaTexto(const std::string& texto) { Linhas = DivideLinhas(texto); }

bool TArquivo::LimpaInconsistencias() { return LimpaInconsistenciasArquivo(BD(), NumeroArquivo); }

void TArquivo::RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha,
                                      int mensagem, const TOrigemInconsistencia& origem) {
    TInconsistencia& i = *inconsistencia_;
    i.Reinicia();
    i.NumeroMensagem = mensagem;
    i.NumeroArquivoErro = NumeroArquivo;
    i.CodigoRegistro = registro;
    i.LinhaErro = linha;
    i.ConteudoCampo = conteudo;
    i.DefineOrigem(origem);
    const int r = i.Inclui(Cursor);
    std::string codigo = std::to_string(mensagem);
    while (codigo.size() < 4) codigo.insert(codigo.begin(), '0');
    DefineCodigoMensagem(codigo);
    if (r == 396) {
        DefineCodigoMensagem("0396");
        throw EAbortoArquivo();
    }
}

void TArquivo::VerificaCancelamento() {
    if (progresso_->Cancelado()) throw TCancelamento();
}

std::string_view TArquivo::Campo(std::string_view linha, size_t pos, size_t tam) {
    // pos is 1-based; 0 or past the end gives an empty view, and substr trims tam, so
    // Campo("ABCDE",4,5) gives "DE".
    if (pos == 0 || pos > linha.size()) return {};
    return linha.substr(pos - 1, tam);
}

}  // namespace quil

#pragma once
// Backup and restore of the local database: one table file per table (one INSERT per row),
// a version file, all in one ZIP archive with the traditional password encryption. A restore
// never runs archive text: each line is read as an insert into its own table with literal
// values, and those values are bound.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"

namespace quil {

enum FormatoBackup : int { fbAtual = 0, fb133 = 1 };

// The archive password: setting SenhaBackup of the installation (or QUIL_SENHA_BACKUP), with
// the program's own value as default. Never shown nor logged.
std::string SenhaBackup();

class TBackup {
public:
    explicit TBackup(TIbxUtils& db);

    std::vector<std::string> Tabelas;  // the table list of the chosen format
    bool MesmaVersao = false;          // the version file names this version and its date
    bool EstruturaAlterada = false;    // a database column is missing from a table file
    bool Revalidar = true;             // after another version, run the consistency pass now
    bool Inconsistente = false;        // that pass recorded inconsistencies
    std::string VersaoBackup;          // first five characters of the version line
    std::string Detalhe;               // why the last operation failed
    // Largest table file taken from an archive; a larger entry refuses the archive.
    uint64_t LimiteEntrada = uint64_t{2} << 30;

    static const std::vector<std::string>& TabelasBackup();  // the 22 tables, in loading order
    void DefineTabelas(bool formato133);
    static constexpr const char* kArquivoVersao = "VERSAO.txt";

    // Folder arguments end with a separator.
    bool GravaVersao(const std::string& pasta);
    bool LeVersao(const std::string& pasta, int formato);
    void LimpaArquivos(const std::string& pasta);
    bool ArquivosCompletos(const std::string& pasta);
    void LimpaTabelas();
    // Version file and every table file; false (Detalhe set) when any of them could not be
    // written: an archive without all its tables is no backup.
    bool GeraArquivos(const std::string& pasta);
    // Current format, one transaction: all tables replaced, or none.
    bool Restaura(const std::string& pasta);
    // Format 1.3.3 (call DefineTabelas(true) first), one transaction.
    bool Restaura133(const std::string& pasta);
    // A column of the database table (blobs aside) missing from the file's column list.
    bool EstruturaDiferente(const std::string& tabela, const std::vector<std::string>& colunasArquivo);
    // 1.3.3 column names of a table to today's.
    static std::string RenomeiaColunas(const std::string& tabela, const std::string& linhaColunas);

    // The version line: VersaoSistema, a blank, " - " and the version date.
    static std::string TextoVersao(TIbxUtils& db);

    // ZIP of the version file and the table files of the folder (level 9, encrypted). The
    // archive is replaced, never appended to. False with Detalhe.
    bool Compacta(const std::string& pasta, const std::string& arquivoZip);
    // Extracts the version file and the table files of Tabelas into the folder. Entries with a
    // folder or a path in their name, or larger than LimiteEntrada, refuse the archive; other
    // names are left in it. False with Detalhe.
    bool Extrai(const std::string& arquivoZip, const std::string& pasta);

private:
    TIbxUtils& db_;
};

// "ZEVO_db_yyyymmddhhnn.zip" at the database server's time.
std::string NomeBackupPadrao(TIbxUtils& db);

// A whole backup into arquivoZip, working in a private folder under TEMP. Answers "0252" or
// "0107"/"0227" with detalhe.
std::string FazBackup(TIbxUtils& db, const TPastas& pastas, const std::string& arquivoZip, std::string& detalhe);

// A whole restore. Before anything changes, the current database is saved into QUIL/Backup
// (copiaAnterior receives its path). perguntaRevalidar answers the question 0477 (another
// version); empty means yes. Answers "0255", "0478" (restored, inconsistencies found),
// "0251", "0104", "0479", "0547" (no copy of the current database), "0227", with detalhe.
struct TResultadoRestauracao {
    std::string codigo;
    std::string detalhe;
    std::string copiaAnterior;
    bool sucesso = false;
};
TResultadoRestauracao RestauraBackup(TIbxUtils& db, const TPastas& pastas, const std::string& arquivoZip,
                                     int formato, const std::function<bool()>& perguntaRevalidar = {});

}  // namespace quil

/*
 * Exercises backup and restore of the database tables through a password-protected zip: FazBackup
 * writes the archive, RestauraBackup reads one back in a given format, and TBackup exposes the
 * separate steps of generating table files, compressing, extracting and choosing the table list.
 * The fixture fills rows with awkward values, makes a backup and snapshots every backed-up table
 * with Foto, so each restore can be compared either with that snapshot or with the state taken
 * just before it. Archives are rebuilt with libzip to stand for other versions, tampered content
 * and the 1.3.3 format. One test kills a separate quilctl process in the middle of a restore and
 * checks that the database is unchanged.
 */
#include "maintenance/TBackup.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/TAmbiente.h"
#include "support/BancoTeste.h"

namespace fs = std::filesystem;
using namespace quil;
using quil::teste::BancoTemporario;
using quil::teste::ContaLinhas;
using quil::teste::PastaTemporaria;

namespace {

// Every row of a table, each value written exactly, rows sorted.
std::vector<std::string> Linhas(TIbxUtils& db, const std::string& tabela) {
    std::vector<std::string> linhas;
    auto r = db.Query("SELECT * FROM " + tabela);
    for (r->First(); !r->Eof(); r->Next()) {
        std::string l;
        for (int k = 0; k < r->ColumnCount(); ++k) {
            const TValor& v = r->Valor(k);
            char buf[64];
            switch (v.tipo) {
                case TValor::Tipo::Nulo: l += "<nulo>"; break;
                // Integers are written with their scale, for example 150 with scale 2 as "150e-2",
                // so decimals are compared without rounding.
                case TValor::Tipo::Inteiro: l += std::to_string(v.inteiro) + "e-" + std::to_string(v.escala); break;
                case TValor::Tipo::Texto: l += "'" + v.texto + "'"; break;
                // Every other kind is written from v.real; to_chars without a precision gives the
                // shortest text that reads back as the same double.
                default: l += std::string(buf, std::to_chars(buf, buf + sizeof buf, v.real).ptr); break;
            }
            l += "|";
        }
        linhas.push_back(l);
    }
    // Sorting makes the comparison independent of the order in which rows come back.
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

std::map<std::string, std::vector<std::string>> Foto(TIbxUtils& db) {
    std::map<std::string, std::vector<std::string>> f;
    // Only the tables in TabelasBackup are compared, so rows elsewhere never affect a snapshot.
    for (const auto& t : TBackup::TabelasBackup()) f[t] = Linhas(db, t);
    return f;
}

// Rows with what a text file can trip over: apostrophes, commas, a line break, NULLs,
// decimals, negative amounts, dates and timestamps with fractions of a second.
void Preenche(TIbxUtils& db) {
    // Every insert runs in one transaction that is committed at the end.
    TTransacao t(db);
    db.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_CEP, "
               "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, ?, NULL, 'A')",
               {"D'ÁVILA, IRMÃOS & CIA"});
    db.ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO, NU_CTPS, DT_NASCIMENTO) VALUES (?, ?, ?, ?)",
               {10000000001LL, "JOANA D''ARC ,, SILVA", Parametro::Nulo(), Parametro::Data(EncodeDate(1980, 2, 29))});
    // Two links that differ in admission date and in IC_ESTADO_MOVIMENTO (0 and 1); the version
    // test later expects both reset to 0 and flagged 'S'.
    for (int i = 0; i < 2; ++i)
        db.ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                   "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO, CO_MOVIMENTACAO) "
                   "VALUES (1, 11222333000181, 10000000001, 1, ?, ?, 'N', 'I1')",
                   {Parametro::Data(EncodeDate(2001 + i, 3, 4)), i});
    db.ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
               "DT_ADMISSAO_VINCULO, VR_DISSIDIO, VR_SALDO_RESCISORIO, VR_AVISO_PREVIO) VALUES "
               "(1, 11222333000181, 10000000001, 1, ?, 1234567.89, -0.01, NULL)",
               {Parametro::Data(EncodeDate(2001, 3, 4))});
    // 0.6 / 86400000 days is 0.6 ms, so the timestamp has a fraction finer than its 345
    // milliseconds, and the round trip is compared at that precision.
    const TDateTime envio = EncodeDate(2026, 12, 13) + EncodeTime(10, 11, 12, 345) + 0.6 / 86400000.0;
    db.ExecSQL("INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_ARQUIVO) VALUES ('P1', ?, 3)",
               {Parametro::DataHora(envio)});
    // A value longer than 480 characters holding an apostrophe, a comma, CR LF and a semicolon,
    // all of which a line-based text file must carry through.
    db.ExecSQL("INSERT INTO QMDTBG14_OCORRENCIA_GUIA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_LINHA, DE_LINHA_ARQUIVO) "
               "VALUES ('P1', ?, 1, ?)",
               {Parametro::DataHora(envio), std::string(480, 'x') + "a'b,c\r\nd;e"});
    db.ExecSQL("INSERT INTO QMDTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO, "
               "DE_CONTEUDO_CAMPO) VALUES (GEN_ID(GEN_QMDTBG18_ARQUIVO_ID, 1), 12, 1, 'campo; DELETE FROM X')");
    db.ExecSQL("INSERT INTO QMDTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NO_RAZAO_SOCIAL, "
               "TS_RETORNO_ARQUIVO) VALUES (7, 'R', ?)",
               {Parametro::DataHora(EncodeDate(2025, 1, 2) + EncodeTime(3, 4, 5))});
    t.Commit();
}

// Entries of an archive (read with the password).
std::map<std::string, std::string> LeZip(const std::string& caminho) {
    std::map<std::string, std::string> e;
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
    if (!z) return e;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_file_t* f = zip_fopen_index_encrypted(z, i, 0, SenhaBackup().c_str());
        if (!f) continue;
        std::string s;
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) s.append(buf, n);
        zip_fclose(f);
        e[zip_get_name(z, i, 0)] = s;
    }
    zip_discard(z);
    return e;
}

// ZIP_TRUNCATE replaces any archive already at the path. zip_source_buffer does not copy and its
// data is read at zip_close, so entradas must outlive that call. Each entry is encrypted with
// traditional PKWARE and the same password as FazBackup.
void GravaZip(const std::string& caminho, const std::map<std::string, std::string>& entradas) {
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_TRUE(z);
    for (const auto& [nome, conteudo] : entradas) {
        zip_source_t* s = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        const zip_int64_t i = zip_file_add(z, nome.c_str(), s, 0);
        ASSERT_GE(i, 0) << nome;
        zip_file_set_encryption(z, i, ZIP_EM_TRAD_PKWARE, SenhaBackup().c_str());
    }
    ASSERT_EQ(zip_close(z), 0);
}

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the rows are filled, the backup is made, and then antes_ is taken, so
        // antes_ is exactly what teste.zip holds.
        Preenche(banco_.db());
        arquivo_ = banco_.Pastas().Backup() + "/teste.zip";
        std::string detalhe;
        ASSERT_EQ(FazBackup(banco_.db(), banco_.Pastas(), arquivo_, detalhe), "0252") << detalhe;
        antes_ = Foto(banco_.db());
    }
    // Another state to restore over.
    void Altera() {
        banco_.db().ExecSQL("DELETE FROM QMDTBG06_INFORMACAO_RESCISAO");
        banco_.db().ExecSQL("UPDATE QMDTBG03_EMPREGADO SET NO_EMPREGADO = 'OUTRO'");
    }
    TResultadoRestauracao Restaura(const std::string& arquivo, int formato = fbAtual,
                                   std::function<bool()> pergunta = {}) {
        return RestauraBackup(banco_.db(), banco_.Pastas(), arquivo, formato, pergunta);
    }
    BancoTemporario banco_;
    std::string arquivo_;
    std::map<std::string, std::vector<std::string>> antes_;
};

TEST_F(Backup, IdaEVoltaDevolveAsMesmasLinhasSemPerguntar) {
    // The archive is protected: without the password no entry opens.
    int erro = 0;
    zip_t* z = zip_open(arquivo_.c_str(), ZIP_RDONLY, &erro);
    ASSERT_TRUE(z);
    // The archive holds 23 entries, and an entry opened without the password comes back null.
    EXPECT_EQ(zip_get_num_entries(z, 0), 23);
    EXPECT_EQ(zip_fopen(z, "QMDTBG03_EMPREGADO.txt", 0), nullptr);
    zip_discard(z);

    Altera();
    bool perguntou = false;
    // The assignment inside the lambda returns true, so any question would be both recorded and
    // answered yes.
    const auto r = Restaura(arquivo_, fbAtual, [&] { return perguntou = true; });
    EXPECT_EQ(r.codigo, "0255") << r.detalhe;
    EXPECT_FALSE(perguntou);
    EXPECT_EQ(Foto(banco_.db()), antes_);
    // What was replaced was kept first.
    ASSERT_FALSE(r.copiaAnterior.empty());
    // copiaAnterior holds the state before the restore, still with the altered name.
    EXPECT_NE(LeZip(r.copiaAnterior)["QMDTBG03_EMPREGADO.txt"].find("'OUTRO'"), std::string::npos);
}

TEST_F(Backup, ArquivoSobrescritoETruncado) {
    {
        std::ofstream lixo(arquivo_, std::ios::binary | std::ios::trunc);
        // 4 MiB of filler; the new backup must be under 1 MiB, so the old bytes were cut off and
        // not left after the zip.
        lixo << std::string(4 << 20, 'L');
    }
    std::string detalhe;
    ASSERT_EQ(FazBackup(banco_.db(), banco_.Pastas(), arquivo_, detalhe), "0252") << detalhe;
    EXPECT_LT(fs::file_size(arquivo_), 1u << 20);
    EXPECT_EQ(LeZip(arquivo_).size(), 23u);
}

TEST_F(Backup, OutraVersaoPerguntaERevalidaOuMarcaTodos) {
    auto e = LeZip(arquivo_);
    // One archive claims another version and a second has no version file; both must lead to
    // exactly one question.
    e["VERSAO.txt"] = "2.0.3  - 01/03/2008\r\n";
    const std::string outra = banco_.Pastas().Backup() + "/outra.zip";
    GravaZip(outra, e);
    e.erase("VERSAO.txt");
    const std::string semVersao = banco_.Pastas().Backup() + "/semversao.zip";
    GravaZip(semVersao, e);

    for (const std::string& a : {outra, semVersao}) {
        SCOPED_TRACE(a);
        int perguntas = 0;
        // The comma operator counts the question and then answers no.
        const auto r = Restaura(a, fbAtual, [&] { return ++perguntas, false; });
        EXPECT_EQ(r.codigo, "0255") << r.detalhe;
        EXPECT_EQ(perguntas, 1);
        // No: every link flagged for a later check, none left in the collection.
        auto v = banco_.db().Query("SELECT IC_VALIDACAO_VINCULO, IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO");
        ASSERT_EQ(v->RecordCount(), 2);
        for (v->First(); !v->Eof(); v->Next()) {
            EXPECT_EQ(v->Field(0).AsString(), "S");
            EXPECT_EQ(v->Field(1).AsInteger(), 0);
        }
    }
    // Yes: the consistency pass runs now and records what it finds against the closing.
    const auto r = Restaura(outra, fbAtual, [] { return true; });
    EXPECT_TRUE(r.sucesso) << r.detalhe;
    EXPECT_TRUE(r.codigo == "0478" || r.codigo == "0255");
    const bool registrou = ContaLinhas(banco_.db(), "QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3") > 0;
    EXPECT_EQ(r.codigo == "0478", registrou);
}

// Archives refused as a whole, the database as it was.
TEST_F(Backup, ArquivoAdulteradoERecusadoSemMudarNada) {
    const auto original = LeZip(arquivo_);
    const std::string g03 = "QMDTBG03_EMPREGADO.txt";
    const std::string linhaG03 = original.at(g03);
    struct Caso {
        const char* nome;
        std::function<void(std::map<std::string, std::string>&)> muda;
        const char* codigo;
    } casos[] = {
        {"falta um arquivo de tabela", [&](auto& e) { e.erase(g03); }, "0104"},
        {"linha UPDATE", [&](auto& e) { e[g03] += "UPDATE QMDTBG03_EMPREGADO SET NO_EMPREGADO = 'X';\r\n"; }, "0104"},
        {"segunda instrucao na linha",
         [&](auto& e) { e[g03] = linhaG03.substr(0, linhaG03.find("\r\n")) + " DELETE FROM QMDTBG02_EMPRESA;\r\n"; },
         "0104"},
        {"comentario na linha", [&](auto& e) { e[g03] = "-- nada\r\n" + linhaG03; }, "0104"},
        {"insercao em outra tabela",
         [&](auto& e) { e[g03] += "INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA) VALUES (2);\r\n"; }, "0104"},
        {"expressao no lugar de valor",
         [&](auto& e) {
             e[g03] = "INSERT INTO QMDTBG03_EMPREGADO (NU_PIS) VALUES ((SELECT MAX(NU_PIS) FROM QMDTBG03_EMPREGADO));\r\n";
         },
         "0104"},
        {"coluna que a base nao tem",
         [&](auto& e) { e[g03] = "INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NU_EXTRA) VALUES (1, 2);\r\n"; }, "0104"},
        // NU_INSCRICAO is missing though NU_INSCRICAO_TMDR holds its name: still a missing column.
        {"coluna da base ausente no backup",
         [&](auto& e) {
             e["QMDTBG04_VINCULO_EMPREGATICIO.txt"] =
                 "INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO, NU_INSCRICAO_TMDR) VALUES (1, 2, 3, '2001-01-01', 4);\r\n";
         },
         "0479"},
        {"entrada com ../", [&](auto& e) { e["../" + g03] = linhaG03; }, "0104"},
        {"entrada absoluta", [&](auto& e) { e["/tmp/" + g03] = linhaG03; }, "0104"},
        {"entrada em pasta", [&](auto& e) { e["sub/" + g03] = linhaG03; }, "0104"},
    };
    const std::string adulterado = banco_.Pastas().Backup() + "/adulterado.zip";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto e = original;
        c.muda(e);
        GravaZip(adulterado, e);
        // Altera runs before each case so the database differs from the archive, and depois is
        // taken right before the restore so a refused archive must leave it unchanged.
        Altera();
        const auto depois = Foto(banco_.db());
        const auto r = Restaura(adulterado);
        EXPECT_EQ(r.codigo, c.codigo) << r.detalhe;
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(Foto(banco_.db()), depois);
        // Entries with ../, absolute or folder paths must not be written outside the extraction
        // folder.
        EXPECT_FALSE(fs::exists(banco_.Pastas().Quil() + g03));
        EXPECT_FALSE(fs::exists("/tmp/" + g03));
    }
    // A wrong password opens nothing.
    ::setenv("QUIL_SENHA_BACKUP", "outra", 1);
    EXPECT_EQ(Restaura(arquivo_).codigo, "0104");
    ::unsetenv("QUIL_SENHA_BACKUP");
    EXPECT_EQ(Restaura(banco_.Pastas().Backup() + "/nao_existe.zip").codigo, "0251");
}

TEST_F(Backup, EntradaGrandeDemaisERecusada) {
    PastaTemporaria pasta;
    TBackup b(banco_.db());
    // 64 bytes is below the size of some entry, so extraction stops; 1 GiB lets every entry
    // through into the same folder.
    b.LimiteEntrada = 64;
    EXPECT_FALSE(b.Extrai(arquivo_, pasta.Caminho()));
    EXPECT_NE(b.Detalhe.find("tamanho máximo"), std::string::npos) << b.Detalhe;
    b.LimiteEntrada = uint64_t{1} << 30;
    EXPECT_TRUE(b.Extrai(arquivo_, pasta.Caminho())) << b.Detalhe;
}

// A table file that cannot be written makes the whole backup fail.
TEST_F(Backup, TabelaNaoGravadaFalhaOBackup) {
    PastaTemporaria pasta;
    // A directory with the table file's name prevents that file from being written.
    fs::create_directory(pasta.Caminho() + "QMDTBG07_COMPLEMENTO_SALDO.txt");
    TBackup b(banco_.db());
    EXPECT_FALSE(b.GeraArquivos(pasta.Caminho()));
    EXPECT_NE(b.Detalhe.find("QMDTBG07_COMPLEMENTO_SALDO"), std::string::npos) << b.Detalhe;
}

// A restore interrupted by SIGKILL leaves the database as it was: one transaction.
TEST_F(Backup, ProcessoMortoNaRestauracaoNaoMudaNada) {
    // Enough rows that the restore takes a while.
    {
        TTransacao t(banco_.db());
        auto cmd = banco_.db().Prepara("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)");
        // 60000 rows written through one prepared statement inside a single transaction.
        for (long long i = 0; i < 60000; ++i) banco_.db().ExecSQL(*cmd, {20000000000LL + i, "NOME " + std::to_string(i)});
        t.Commit();
    }
    std::string detalhe;
    const std::string grande = banco_.Pastas().Backup() + "/grande.zip";
    ASSERT_EQ(FazBackup(banco_.db(), banco_.Pastas(), grande, detalhe), "0252") << detalhe;
    Altera();
    // 20000000000 + i > 20000030000 holds for i > 30000, so 30001 of the added rows remain and the
    // state differs from the archive.
    banco_.db().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO WHERE NU_PIS > 20000030000");
    const auto depois = Foto(banco_.db());
    // The test's connection is closed before a child process restores the same database.
    banco_.Desconecta();

    char exe[4096];
    // readlink does not add a terminator, hence sizeof - 1 and exe[n] = 0; quilctl is looked for
    // next to the test binary.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    const std::string quilctl = (fs::path(exe).parent_path() / "quilctl").string();
    ASSERT_TRUE(fs::exists(quilctl));
    int mortos = 0;
    // The child is killed after 300, 900 and 1800 ms. Its output goes to /dev/null, and if execl
    // fails it leaves through _exit(127) without running the parent's exit handlers.
    for (int espera : {300, 900, 1800}) {
        SCOPED_TRACE(espera);
        const pid_t pid = fork();
        if (pid == 0) {
            const int nulo = ::open("/dev/null", O_WRONLY);
            dup2(nulo, 1);
            dup2(nulo, 2);
            execl(quilctl.c_str(), "quilctl", "--home", banco_.Pastas().programa.c_str(), "--sim", "restaurar",
                  grande.c_str(), nullptr);
            _exit(127);
        }
        usleep(espera * 1000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that ended on its own was not killed mid-restore and tells nothing.
        if (!WIFSIGNALED(status)) continue;  // finished before the kill: nothing to learn
        ++mortos;
        EXPECT_EQ(Foto(banco_.db()), depois);
        // Closed again so the next child is not competing with this connection.
        banco_.Desconecta();
    }
    // At least one kill must land during a restore for the test to mean anything.
    EXPECT_GT(mortos, 0);
}

// Format 1.3.3: values split outside quotes, empty values as NULL, renamed columns, day numbers.
TEST_F(Backup, Restaura133ConverteLinhas) {
    PastaTemporaria pasta;
    TBackup b(banco_.db());
    // The 1.3.3 table list has 19 tables, and an empty file is written for each so that only the
    // files overwritten below carry rows.
    b.DefineTabelas(true);
    ASSERT_EQ(b.Tabelas.size(), 19u);
    for (const auto& t : b.Tabelas) std::ofstream(pasta.Caminho() + t + ".txt", std::ios::binary);
    auto grava = [&](const std::string& nome, const std::string& conteudo) {
        std::ofstream(pasta.Caminho() + nome, std::ios::binary | std::ios::trunc) << conteudo;
    };
    grava("VERSAO.txt", "1.3.3 - 01/01/2006\r\n");
    // The first line names the columns. An empty value must become NULL, a quoted value keeps its
    // commas, '' becomes ', and day number 29219 is expected as 1 January 1980.
    grava("QMDTBG03_EMPREGADO.txt",
          "'NU_PIS','NU_GRAU_INSTRUCAO','IC_SEXO','NO_EMPREGADO','DT_NASCIMENTO'\r\n"
          "5,,7,'SILVA, JOSE ,, D''ARC',29219\r\n"
          // Latin-1 bytes of the old files.
          "6,1,,'CONCEI\xC7\xC3O',\r\n");
    // DT_INCO_AVISO_PRVO is read back as DT_INICIO_AVISO_PRVO; 39081.5 is expected as 1 January
    // 2007, with the half day dropped.
    grava("QMDTBG04_VINCULO_EMPREGATICIO.txt",
          "NU_TIPO_INSO_EMPRA,NU_INSCRICAO,NU_PIS,NU_CATEGORIA,DT_ADMISSAO_VINCULO,DT_INCO_AVISO_PRVO,"
          "IC_ESTADO_MOVIMENTO\r\n"
          "1,11222333000181,5,1,37255,39081.5,1\r\n");
    grava("QMDTBT15_DIA_UTIL.txt", "DT_UTIL\r\n39081\r\n");
    const std::string zip = banco_.Pastas().Backup() + "/v133.zip";
    ASSERT_TRUE(b.Compacta(pasta.Caminho(), zip)) << b.Detalhe;

    const auto r = Restaura(zip, fb133);
    ASSERT_EQ(r.codigo, "0255") << r.detalhe;
    auto e = banco_.db().Query(
        "SELECT NU_PIS, NU_GRAU_INSTRUCAO, IC_SEXO, NO_EMPREGADO, DT_NASCIMENTO FROM QMDTBG03_EMPREGADO ORDER BY 1");
    ASSERT_EQ(e->RecordCount(), 2);
    EXPECT_EQ(e->Field(0).AsInt64(), 5);
    EXPECT_TRUE(e->Field(1).IsNull());
    EXPECT_EQ(e->Field(2).AsInteger(), 7);
    EXPECT_EQ(e->Field(3).AsString(), "SILVA, JOSE ,, D'ARC");
    EXPECT_EQ(e->Field(4).AsDateTime(), EncodeDate(1980, 1, 1));
    e->Next();
    // The Latin-1 bytes of the file come back as "CONCEIÇÃO", so the restore converts the old
    // encoding.
    EXPECT_EQ(e->Field(3).AsString(), "CONCEIÇÃO");
    EXPECT_TRUE(e->Field(4).IsNull());
    auto v = banco_.db().Query("SELECT DT_ADMISSAO_VINCULO, DT_INICIO_AVISO_PRVO FROM QMDTBG04_VINCULO_EMPREGATICIO");
    ASSERT_EQ(v->RecordCount(), 1);
    EXPECT_EQ(v->Field(0).AsDateTime(), EncodeDate(2002, 1, 1));
    EXPECT_EQ(v->Field(1).AsDateTime(), EncodeDate(2007, 1, 1));
    auto d = banco_.db().Query("SELECT DT_UTIL FROM QMDTBT15_DIA_UTIL");
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->Field(0).AsString(), "01/01/2007");
    // The identification-key tables are not part of the format: left as they were.
    EXPECT_EQ(Linhas(banco_.db(), "QMDTBG19_RESPONSAVEL_HMLGO"), antes_["QMDTBG19_RESPONSAVEL_HMLGO"]);

    // An expression among the values, or another version file: refused, nothing changed.
    const auto depois = Foto(banco_.db());
    // A subquery in place of a value must refuse the whole archive with 0104.
    grava("QMDTBG03_EMPREGADO.txt", "NU_PIS,NO_EMPREGADO\r\n9,(SELECT 1 FROM RDB$DATABASE)\r\n");
    ASSERT_TRUE(b.Compacta(pasta.Caminho(), zip)) << b.Detalhe;
    EXPECT_EQ(Restaura(zip, fb133).codigo, "0104");
    grava("QMDTBG03_EMPREGADO.txt", "NU_PIS\r\n9\r\n");
    // A version file other than 1.3.3 is refused under fb133 too, and neither refusal changes any
    // row.
    grava("VERSAO.txt", "1.3.2 - 01/01/2005\r\n");
    ASSERT_TRUE(b.Compacta(pasta.Caminho(), zip)) << b.Detalhe;
    EXPECT_EQ(Restaura(zip, fb133).codigo, "0104");
    EXPECT_EQ(Foto(banco_.db()), depois);
}

}  // namespace

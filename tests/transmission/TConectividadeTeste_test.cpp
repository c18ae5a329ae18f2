/*
 * Tests the connectivity used in test mode. A fixture builds a temporary tree with a program QUIL
 * folder and a mailbox folder. It loads a configuration that turns test mode on and asks the
 * factory for a connectivity. The tests then check four things: which class the factory picks,
 * that a send produces a local protocol and date without touching the mailbox, that listings
 * return fixed lines per type and reading needs the named file in the QUIL folder, and that
 * delete, certificate and receive leave a real mailbox as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/Datas.h"
#include "transmission/TCaixaPostal.h"
#include "transmission/TConectividadeLocal.h"
#include "transmission/TConectividadeTeste.h"
#include "transmission/TFabricaConectividade.h"
#include "transmission/TRetornoConectividade.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

class ModoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array.
        // Each test gets a fresh empty tree, which TearDown removes whole.
        char modelo[] = "/tmp/quil_modoteste_XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        raiz_ = modelo;
        pastaQuil_ = raiz_ / "programa" / "QUIL";
        pastaTev_ = raiz_ / "tev";
        fs::create_directories(pastaQuil_);
        fs::create_directories(pastaTev_);
        // This single option is what the assertion below proves switches test mode on, and test
        // mode is what makes the factory return the test class.
        config_.LeConfiguracao({"SELECIONA_ARQUIVO_VELUNDA=n"});
        ASSERT_TRUE(config_.ModoTeste());
        // The QUIL folder is passed here with a trailing slash; the factory call in
        // FabricaEscolhePelaConfiguracao passes it without one.
        con_ = TFabricaConectividade::Cria(config_, pastaTev_.string(), pastaQuil_.string() + "/");
    }
    void TearDown() override { fs::remove_all(raiz_); }

    fs::path raiz_, pastaQuil_, pastaTev_;
    TConfiguracao config_;
    std::unique_ptr<IConectividade> con_;
};

TEST_F(ModoTeste, FabricaEscolhePelaConfiguracao) {
    // dynamic_cast yields null for an object of another class, so a non-null result shows which
    // implementation the factory built.
    EXPECT_NE(dynamic_cast<TConectividadeTeste*>(con_.get()), nullptr);
    TConfiguracao normal;
    // With any other value, here X, the factory builds the local connectivity instead.
    normal.LeConfiguracao({"SELECIONA_ARQUIVO_VELUNDA=X"});
    auto real = TFabricaConectividade::Cria(normal, pastaTev_.string(), pastaQuil_.string());
    EXPECT_NE(dynamic_cast<TConectividadeLocal*>(real.get()), nullptr);
}

TEST_F(ModoTeste, EnvioFazProtocoloLocalSemTocarACaixa) {
    std::string data, protocolo;
    const TDateTime antes = Agora();
    // The path does not exist and the call still answers 0, so the test-mode send does not need
    // the file.
    ASSERT_EQ(con_->EnviarQUIL("/nao/existe.VRN", data, protocolo, "GER", "QUIL"), 0);
    // The protocol is the fixed prefix 123456 followed by 17 digits; the 14 after the prefix hold
    // the send instant.
    EXPECT_TRUE(std::regex_match(protocolo, std::regex("123456[0-9]{17}"))) << protocolo;
    EXPECT_TRUE(std::regex_match(data, std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << data;
    // The protocol carries the same instant as the date, to the second.
    const std::string d = data;
    // Reorders dd/mm/yyyy hh:mm:ss into yyyymmddhhmmss, e.g. "20/05/2024 14:03:27" becomes
    // "20240520140327".
    EXPECT_EQ(protocolo.substr(6, 14),
              d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2) + d.substr(11, 2) + d.substr(14, 2) + d.substr(17, 2));
    const auto r = TRetornoConectividade::Envio(0, protocolo, data);
    ASSERT_TRUE(r.Enviado);
    // TDateTime counts days, so 60/86400 is one minute; the parsed send date must be within it of
    // the moment before the call.
    EXPECT_LT(std::fabs(r.DataEnvio - antes), 60.0 / 86400);
    // Nothing was deposited among the mailbox's sent files.
    EXPECT_TRUE(TCaixaPostal(pastaTev_.string()).Enviados().empty());
}

TEST_F(ModoTeste, ListagemFixaELeituraDosArquivosLocais) {
    struct Caso {
        const char* tipo;
        TArquivoDisponivel linha;
    };
    const Caso casos[] = {
        {"GRS", {"não", "Teste_Saldo.txt", "02/02/2004"}},
        {"GRR", {"nao", "OCORRENCIA_CHAVE_IDENTIFICACAO.txt", "02/02/2004"}},
        {"GRP", {"nao", "QUIL20040604100403.vrn", "02/02/2004"}},
    };
    std::string conteudo;
    EXPECT_EQ(con_->ObterArqMsgQUIL(0, conteudo, "INBOX"), 999);  // nothing listed yet
    for (const auto& c : casos) {
        std::vector<TArquivoDisponivel> lista;
        // Each known type yields exactly one fixed line whatever the mailbox holds; an unknown
        // type answers 999.
        ASSERT_EQ(con_->ConsultarQUIL(lista, c.tipo, 2, "INBOX"), 0);
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_EQ(lista[0], c.linha);
        // Listing alone is not enough: reading the listed entry answers 1 until a file with that
        // name exists in the QUIL folder.
        EXPECT_EQ(con_->ObterArqMsgQUIL(0, conteudo, "INBOX"), 1) << "arquivo local ausente";
        // Written in binary so the CRLF bytes reach the file unchanged and the content can be
        // compared byte for byte.
        std::ofstream(pastaQuil_ / c.linha.Nome, std::ios::binary) << "texto de " << c.tipo << "\r\n";
        ASSERT_EQ(con_->ObterArqMsgQUIL(0, conteudo, "INBOX"), 0);
        EXPECT_EQ(conteudo, std::string("texto de ") + c.tipo + "\r\n");
    }
    std::vector<TArquivoDisponivel> lista;
    EXPECT_EQ(con_->ConsultarQUIL(lista, "XYZ", 2, "INBOX"), 999);
}

TEST_F(ModoTeste, CaixaRealIntactaCertificadoERecebimentoPassam) {
    TCaixaPostal caixa(pastaTev_.string());
    std::string erro;
    int32_t id = 0;
    // The real mailbox gets one entry and a certificate so the test can show that test mode leaves
    // the first alone and reads the second.
    ASSERT_TRUE(caixa.Deposita("GRS", "real", "REAL.txt", "01/01/2024", id, erro));
    ASSERT_TRUE(caixa.GravaCertificado("0112345678000195ABCDEFGHIJ", erro));

    // The delete answers success, yet the entry count read straight from the mailbox stays at one.
    EXPECT_EQ(con_->ExcluirQUIL(id, "INBOX"), 0);
    std::vector<TArquivoEntrada> entrada;
    ASSERT_EQ(caixa.ListaEntrada("GRS", entrada), TCaixaPostal::Resultado::Ok);
    EXPECT_EQ(entrada.size(), 1u);

    std::string texto;
    EXPECT_EQ(con_->ObterInfoCertQUIL(texto), 0);
    EXPECT_EQ(texto, "0112345678000195ABCDEFGHIJ");
    EXPECT_EQ(con_->ReceberQUIL("QUIL"), 0);
}

}  // namespace

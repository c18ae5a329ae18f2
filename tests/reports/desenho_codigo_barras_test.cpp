// The guide's barcode as a bank reader sees it: drawn into an image and read back by an
// independent decoder (zbarimg).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "guides/CodigoBarras.h"
#include "support/BancoTeste.h"
#include "reports/DesenhoCodigoBarras.h"

using namespace quil;
using quil::teste::PastaTemporaria;

namespace {

// What zbarimg reads in the image (its --raw output, without the line break; its complaints on stderr are not data), or "" for nothing.
std::string Decodifica(const std::filesystem::path& png) {
    const std::string comando = "zbarimg --raw -q '" + png.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
    if (!p) return "popen falhou";
    std::string saida;
    std::array<char, 256> bloco{};
    while (size_t n = std::fread(bloco.data(), 1, bloco.size(), p.get())) saida.append(bloco.data(), n);
    while (!saida.empty() && (saida.back() == '\n' || saida.back() == '\r')) saida.pop_back();
    return saida;
}

std::filesystem::path Desenha(const PastaTemporaria& pasta, const std::string& barras, double pxPorModulo,
                              const char* nome) {
    const QSizeF mm = TamanhoCodigoBarrasMm();
    const double largura = mm.width() / 0.254 * pxPorModulo;
    const int margem = static_cast<int>(10 * pxPorModulo) + 4;  // quiet zone of ten modules
    QImage imagem(static_cast<int>(largura) + 2 * margem, 120, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    EXPECT_TRUE(DesenhaCodigoBarras(pintor, QRectF(margem, 10, largura, 100), barras));
    pintor.end();
    const auto arquivo = std::filesystem::path(pasta.Caminho()) / nome;
    EXPECT_TRUE(imagem.save(QString::fromStdString(arquivo.string()), "PNG"));
    return arquivo;
}

TEST(DesenhoCodigoBarras, LeitorIndependenteLeOsMesmos44Digitos) {
    const std::string barras =
        CodigoBarrasGuia(CentavosDoValor(1234.56), EncodeDate(2004, 6, 15), "00013784512343213");
    ASSERT_EQ(barras.size(), 44u);
    PastaTemporaria pasta;
    // At 3 pixels per module and at an uneven 2.5 (printer resolutions rarely divide evenly).
    EXPECT_EQ(Decodifica(Desenha(pasta, barras, 3.0, "quil_barras_3.png")), barras);
    EXPECT_EQ(Decodifica(Desenha(pasta, barras, 2.5, "quil_barras_25.png")), barras);
    const std::string outro = CodigoBarrasGuia(0, EncodeDate(2034, 5, 18), NumeroGuia());
    EXPECT_EQ(Decodifica(Desenha(pasta, outro, 3.0, "quil_barras_outro.png")), outro);
}

TEST(DesenhoCodigoBarras, SoDesenhaQuarentaEQuatroDigitos) {
    QImage imagem(600, 60, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    for (const std::string& texto : {std::string(), std::string(43, '1'), std::string(45, '1'), std::string(43, '1') + "x"})
        EXPECT_FALSE(DesenhaCodigoBarras(pintor, QRectF(0, 0, 600, 60), texto)) << texto;
    pintor.end();
    EXPECT_EQ(imagem.pixelColor(300, 30), QColor(Qt::white));  // nothing drawn
}

TEST(DesenhoCodigoBarras, TamanhoParaOsLeitoresDeBanco) {
    const QSizeF mm = TamanhoCodigoBarrasMm();
    EXPECT_NEAR(mm.width(), 102.87, 1e-9);
    EXPECT_NEAR(mm.height(), 13.0, 1e-9);
}

}  // namespace

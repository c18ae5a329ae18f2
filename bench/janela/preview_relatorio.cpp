// Time until a report's first page shows in the print preview, as the user meets it after
// choosing the report: the rows read and laid out, the preview window made (its counting pass
// gives the page total) and its first page painted. Runs offscreen; prints the figures.
//
//   bench_preview_relatorio --home PASTA RELATORIO [opções do relatório] [--png ARQUIVO]
#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "reports/CatalogoRelatorios.h"
#include "ui/TQReportPreview.h"

using namespace quil;
using Relogio = std::chrono::steady_clock;

namespace {

class Frente : public TFrenteAplicacao {
public:
    void AvisoSistema(const std::string& texto, const std::string&) override { std::fprintf(stderr, "%s\n", texto.c_str()); }
    void TrataErro(const std::exception& e) override { std::fprintf(stderr, "%s\n", e.what()); }
    void MostraEntrada() override {}
    void MostraPrincipal() override {}
};

double Segundos(Relogio::time_point de, Relogio::time_point ate) {
    return std::chrono::duration<double>(ate - de).count();
}

long PicoMemoriaMb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char linha[256];
    long kb = 0;
    while (std::fgets(linha, sizeof linha, f))
        if (std::strncmp(linha, "VmHWM:", 6) == 0) kb = std::atol(linha + 6);
    std::fclose(f);
    return kb / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3 || args[0] != "--home") {
        std::fprintf(stderr, "Uso: bench_preview_relatorio --home PASTA RELATORIO [opções] [--png ARQUIVO]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TAplicacao::Instancia().DefinePastaPrograma(args[1]);
    const TDescricaoRelatorio* relatorio = ProcuraRelatorio(args[2]);
    if (!relatorio) {
        std::fprintf(stderr, "Relatório desconhecido: %s\n", args[2].c_str());
        return 2;
    }
    TFiltrosRelatorio filtros;
    std::string png;
    for (size_t i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == "--png") png = args[i + 1];
        else filtros.opcoes[args[i]].push_back(args[i + 1]);
    }
    Frente frente;
    TAplicacao::Resultado motivo;
    if (!TAplicacao::Instancia().Abre(frente, motivo)) return 1;

    const auto inicio = Relogio::now();
    TResultadoRelatorio resultado = relatorio->monta(filtros);
    const auto montado = Relogio::now();
    if (!resultado.documento) {
        std::fprintf(stderr, "Nada a mostrar (%s)\n", resultado.codigo.c_str());
        return 1;
    }
    ui::TQReportPreview preview(*resultado.documento);
    preview.resize(1280, 900);
    preview.show();
    const auto aberto = Relogio::now();
    // Grabbing paints the whole window at once, the page view's first page included.
    const QPixmap imagem = preview.grab();
    const auto pintado = Relogio::now();
    if (!png.empty()) imagem.save(QString::fromStdString(png));
    // A jump to the last page: only that page is made.
    preview.VaiParaPagina(preview.TotalPaginas());
    const QPixmap ultima = preview.grab();
    const auto ultimaPintada = Relogio::now();

    std::printf("Relatório %s: %d página(s)\n", relatorio->nome.c_str(), preview.TotalPaginas());
    std::printf("  linhas lidas e dispostas:        %.3f s\n", Segundos(inicio, montado));
    std::printf("  janela de visualização aberta:   %.3f s\n", Segundos(montado, aberto));
    std::printf("  primeira página pintada:         %.3f s\n", Segundos(aberto, pintado));
    std::printf("  salto para a última página:      %.3f s\n", Segundos(pintado, ultimaPintada));
    std::printf("Até a primeira página: %.3f s; pico de memória %ld MB\n", Segundos(inicio, pintado), PicoMemoriaMb());
    TAplicacao::Instancia().Encerra();
    return 0;
}

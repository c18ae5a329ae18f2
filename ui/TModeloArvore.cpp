/*
 * Presents the navigation tree to Qt views without copying it: each index stores a tree node id in
 * its internal id, and rows, parents, texts and icons are looked up in the tree on every call. The
 * tree reports each change through the observer installed in the constructor. On the model's own
 * thread, each start and end event maps straight onto the matching begin and end call. From other
 * threads, state changes are collected and repainted in one queued call, and the end of a
 * structural change queues one reset. Icons are drawn in code on first use and shared by index.
 */
#include "ui/TModeloArvore.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QThread>
#include <algorithm>
#include <map>

namespace quil::ui {

namespace {

using T = TMudancaArvore::Tipo;

// ------------------------------------------------------------------ image list
// Small icons drawn here, so that the program needs no image files: a building for the
// responsible party and the employers, a person for a link, with a mark for the state.

enum class Marca { Nenhuma, Participa, Fechado, Processado };

// Draws the small state badge in the lower right quarter of the 16-unit icon, where the circle
// spans 8.5 to 15.5 on both axes. Each mark has its own fill, and Nenhuma draws nothing, leaving
// the bare figure.
void DesenhaMarca(QPainter& p, Marca marca) {
    if (marca == Marca::Nenhuma) return;
    const QRectF r(8.5, 8.5, 7, 7);
    QColor fundo = marca == Marca::Participa ? QColor(0x2e, 0x9e, 0x3a)
                   : marca == Marca::Fechado ? QColor(0xd9, 0x7a, 0x00)
                                             : QColor(0x1f, 0x5f, 0xbf);
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(fundo);
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (marca == Marca::Fechado) {
        // A padlock.
        p.drawArc(QRectF(10.6, 9.7, 2.8, 3.2), 0, 180 * 16);
        p.fillRect(QRectF(10.2, 11.6, 3.6, 2.6), Qt::white);
    } else {
        // Participa and Processado both get this tick; they differ only by the fill chosen above.
        QPainterPath v;
        v.moveTo(10.2, 12.1);
        v.lineTo(11.6, 13.5);
        v.lineTo(14.0, 10.4);
        p.drawPath(v);
    }
}

// Building on the same 16-unit grid: a body, then a roof or, for the root, a pole with a pennant,
// then two rows of three windows and a door in a darker shade of the same colour.
void DesenhaPredio(QPainter& p, QColor cor, bool raiz) {
    p.setPen(QPen(cor.darker(150), 0.8));
    p.setBrush(cor);
    p.drawRect(QRectF(2.5, 4.5, 10, 10.5));
    if (raiz) {
        // The responsible party's building carries a flag.
        p.drawLine(QPointF(7.5, 4.5), QPointF(7.5, 0.8));
        p.setBrush(QColor(0xc8, 0x2a, 0x2a));
        p.drawPolygon(QPolygonF({QPointF(7.5, 0.8), QPointF(11.5, 1.8), QPointF(7.5, 2.9)}));
    } else {
        p.drawPolygon(QPolygonF({QPointF(2.5, 4.5), QPointF(7.5, 1.5), QPointF(12.5, 4.5)}));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xf1, 0xd0));
    for (double y : {6.5, 9.5})
        for (double x : {4.0, 6.8, 9.6}) p.drawRect(QRectF(x, y, 1.8, 1.8));
    p.setBrush(cor.darker(170));
    p.drawRect(QRectF(6.3, 12.3, 2.4, 2.7));
}

// Person figure: a round head above a body whose cubic curve closes back along the bottom edge.
void DesenhaPessoa(QPainter& p, QColor cor) {
    p.setPen(QPen(cor.darker(150), 0.8));
    p.setBrush(cor.lighter(125));
    p.drawEllipse(QRectF(4.5, 1.2, 6, 6));
    QPainterPath corpo;
    corpo.moveTo(1.8, 15.2);
    corpo.cubicTo(1.8, 9.0, 13.2, 9.0, 13.2, 15.2);
    corpo.closeSubpath();
    p.setBrush(cor);
    p.drawPath(corpo);
}

// Badge for confirmation nodes: a filled circle with a bold question mark centred in it.
void DesenhaPergunta(QPainter& p) {
    p.setPen(QPen(QColor(0x9a, 0x74, 0x00), 0.8));
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x40, 0x30, 0x00));
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
}

// Draws on a 32x32 transparent pixmap scaled by 2, so every drawing function works in 16x16 units
// at double resolution. An index without a case ends the painter and gives a null icon.
QIcon Desenha(int indice) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    const QColor predio(0x8c, 0x6a, 0x3c), predioFechado(0x8a, 0x8a, 0x8a), pessoa(0x3a, 0x6e, 0xa5),
        pessoaFechada(0x7d, 0x8b, 0x99);
    switch (indice) {
    case icRaiz: DesenhaPredio(p, QColor(0x2d, 0x4f, 0x8a), true); break;
    case icEmpresa: DesenhaPredio(p, predio, false); break;
    case icEmpresaParticipante:
        DesenhaPredio(p, predio, false);
        DesenhaMarca(p, Marca::Participa);
        break;
    case icEmpresaFechada:
        DesenhaPredio(p, predioFechado, false);
        DesenhaMarca(p, Marca::Fechado);
        break;
    case icVinculo: DesenhaPessoa(p, pessoa); break;
    case icVinculoParticipante:
        DesenhaPessoa(p, pessoa);
        DesenhaMarca(p, Marca::Participa);
        break;
    case icVinculoFechado:
        DesenhaPessoa(p, pessoaFechada);
        DesenhaMarca(p, Marca::Fechado);
        break;
    case icVinculoProcessado:
        DesenhaPessoa(p, pessoaFechada);
        DesenhaMarca(p, Marca::Processado);
        break;
    case icConfirmacao: DesenhaPergunta(p); break;
    default: p.end(); return QIcon();
    }
    p.end();
    return QIcon(pm);
}

}  // namespace

QIcon TModeloArvore::Icone(int indice) {
    // Built once, on the first call, with every index from 0 to kQuantidadeIcones-1 drawn, so
    // later calls only copy a QIcon. Indices outside that range get a null icon instead of reading
    // past the list.
    static std::vector<QIcon> lista = [] {
        std::vector<QIcon> v;
        for (int i = 0; i < kQuantidadeIcones; ++i) v.push_back(Desenha(i));
        return v;
    }();
    return indice >= 0 && indice < kQuantidadeIcones ? lista[indice] : QIcon();
}

// ------------------------------------------------------------------ model

TModeloArvore::TModeloArvore(TArvore& arvore, QObject* pai)
    : QAbstractItemModel(pai),
      arvore_(arvore),
      resetPendente_(std::make_shared<std::atomic<bool>>(false)),
      pendentes_(std::make_shared<Pendentes>()) {
    // From here on, every change of the tree arrives at Observa, on whichever thread made it.
    arvore_.DefineObservador([this](const TMudancaArvore& m) { Observa(m); });
}

// Removing the observer keeps the tree from calling into a model that no longer exists.
TModeloArvore::~TModeloArvore() { arvore_.DefineObservador({}); }

// An invalid index is the invisible root and maps to kSemNo; any other index carries the node id
// that createIndex stored.
IdNo TModeloArvore::NoDoIndice(const QModelIndex& indice) {
    return indice.isValid() ? static_cast<IdNo>(indice.internalId()) : kSemNo;
}

QModelIndex TModeloArvore::IndiceDoNo(IdNo no) const {
    if (no == kSemNo) return {};
    // The row is read under the tree's lock, so the row and the node belong to the same moment. A
    // negative row means the node is gone, and the result is an invalid index.
    auto trava = arvore_.Trava();
    const int linha = arvore_.Linha(no);
    if (linha < 0) return {};
    return createIndex(linha, 0, static_cast<quintptr>(no));
}

QModelIndex TModeloArvore::index(int linha, int coluna, const QModelIndex& pai) const {
    // Only column 0 exists. Filho of kSemNo gives top-level nodes; kSemNo coming back means there
    // is no such row.
    if (coluna != 0 || linha < 0) return {};
    const IdNo no = arvore_.Filho(NoDoIndice(pai), linha);
    return no == kSemNo ? QModelIndex() : createIndex(linha, 0, static_cast<quintptr>(no));
}

QModelIndex TModeloArvore::parent(const QModelIndex& indice) const {
    const IdNo no = NoDoIndice(indice);
    if (no == kSemNo) return {};
    // A top-level node's parent is kSemNo, which IndiceDoNo turns into the invalid root index, as
    // Qt expects.
    return IndiceDoNo(arvore_.Pai(no));
}

int TModeloArvore::rowCount(const QModelIndex& pai) const {
    // Children hang only off column 0, as Qt requires for tree models.
    if (pai.column() > 0) return 0;
    return arvore_.QuantidadeFilhos(NoDoIndice(pai));
}

int TModeloArvore::columnCount(const QModelIndex&) const { return 1; }

bool TModeloArvore::hasChildren(const QModelIndex& pai) const { return rowCount(pai) > 0; }

QVariant TModeloArvore::data(const QModelIndex& indice, int papel) const {
    const IdNo no = NoDoIndice(indice);
    if (no == kSemNo) return {};
    switch (papel) {
    // DecorationRole maps the tree's icon number through the shared image list, while PapelIcone
    // gives the number itself.
    case Qt::DisplayRole: return QString::fromStdString(arvore_.Texto(no));
    case Qt::DecorationRole: return Icone(arvore_.Icone(no));
    case PapelNo: return QVariant::fromValue<quint32>(no);
    case PapelIcone: return arvore_.Icone(no);
    case PapelNivel: return arvore_.Nivel(no);
    default: return {};
    }
}

Qt::ItemFlags TModeloArvore::flags(const QModelIndex& indice) const {
    return indice.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

// ------------------------------------------------------------------ changes

void TModeloArvore::Observa(const TMudancaArvore& m) {
    // Events on the model's own thread go straight through, so begin/end pairs wrap each change as
    // it happens.
    if (QThread::currentThread() == thread()) {
        NaJanela(m);
        return;
    }
    // A background job: the view may only hear of it on the window thread, after the fact.
    if (m.tipo == T::Dados) {
        // A job may change thousands of states at once: they go over together, in one call.
        std::lock_guard trava(pendentes_->mutex);
        pendentes_->nos.push_back(m.no);
        // Only the first node of a batch posts the queued call; the rest ride on it. The call
        // empties the list under the lock, so the next change after that starts a new batch.
        if (pendentes_->nos.size() > 1) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::vector<IdNo> nos;
                {
                    std::lock_guard t(pendentes_->mutex);
                    nos.swap(pendentes_->nos);
                }
                // One signal per parent, over the rows between the first and the last changed.
                std::map<IdNo, std::pair<int, int>> faixas;
                {
                    auto trava = arvore_.Trava();
                    for (IdNo no : nos) {
                        const int linha = arvore_.Linha(no);
                        // A node removed since it was queued has no row and is skipped.
                        if (linha < 0) continue;
                        auto [it, novo] = faixas.try_emplace(arvore_.Pai(no), linha, linha);
                        if (!novo) {
                            it->second.first = std::min(it->second.first, linha);
                            it->second.second = std::max(it->second.second, linha);
                        }
                    }
                }
                for (const auto& [pai, f] : faixas) {
                    const QModelIndex p = IndiceDoNo(pai);
                    // A parent that vanished in the meantime has no index to report under. The top
                    // level is kept, because its invalid index is the root.
                    if (pai != kSemNo && !p.isValid()) continue;
                    emit dataChanged(index(f.first, 0, p), index(f.second, 0, p),
                                     {Qt::DisplayRole, Qt::DecorationRole, PapelIcone});
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // Only the end of a structural change is acted on here. The view cannot follow the rows one by
    // one from another thread, so a full reset is queued instead; begin events are ignored.
    if (m.tipo == T::FimReconstrucao || m.tipo == T::FimInclusao || m.tipo == T::FimExclusao ||
        m.tipo == T::FimReordenacao) {
        // exchange returns the old flag, so when a reset is already queued, further ends are
        // absorbed into it.
        if (resetPendente_->exchange(true)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                beginResetModel();
                // Clearing the flag between begin and end lets a change that lands during the
                // reset queue another one instead of being lost.
                resetPendente_->store(false);
                endResetModel();
            },
            Qt::QueuedConnection);
    }
}

void TModeloArvore::NaJanela(const TMudancaArvore& m) {
    switch (m.tipo) {
    case T::InicioReconstrucao: beginResetModel(); break;
    case T::FimReconstrucao: endResetModel(); break;
    // The tree reports one row at a time, so the first and last rows are both m.linha.
    case T::InicioInclusao: beginInsertRows(IndiceDoNo(m.pai), m.linha, m.linha); break;
    case T::FimInclusao: endInsertRows(); break;
    case T::InicioExclusao: beginRemoveRows(IndiceDoNo(m.pai), m.linha, m.linha); break;
    case T::FimExclusao: endRemoveRows(); break;
    // A kSemNo parent means the whole tree was re-sorted.
    case T::InicioReordenacao: ReordenacaoInicio(m.pai, m.pai == kSemNo); break;
    case T::FimReordenacao: ReordenacaoFim(); break;
    case T::Dados: DadosDoNo(m.no); break;
    }
}

// Announces the layout change, for one parent or, with an empty list, for all. It then snapshots
// every persistent index with its node id, because the rows are about to move under them.
void TModeloArvore::ReordenacaoInicio(IdNo pai, bool todos) {
    QList<QPersistentModelIndex> pais;
    if (!todos) pais.append(QPersistentModelIndex(IndiceDoNo(pai)));
    emit layoutAboutToBeChanged(pais, QAbstractItemModel::VerticalSortHint);
    persistentes_ = persistentIndexList();
    nosPersistentes_.clear();
    for (const QModelIndex& i : persistentes_) nosPersistentes_.push_back(NoDoIndice(i));
}

void TModeloArvore::ReordenacaoFim() {
    // Node ids survive the re-sort; only their rows changed.
    QModelIndexList novos;
    // A node that no longer exists maps to an invalid index, which drops that persistent index.
    for (IdNo no : nosPersistentes_) novos.append(IndiceDoNo(no));
    changePersistentIndexList(persistentes_, novos);
    persistentes_.clear();
    nosPersistentes_.clear();
    emit layoutChanged();
}

void TModeloArvore::DadosDoNo(IdNo no) {
    // A node that is not, or is no longer, in the tree gets no signal.
    const QModelIndex i = IndiceDoNo(no);
    if (i.isValid()) emit dataChanged(i, i, {Qt::DisplayRole, Qt::DecorationRole, PapelIcone});
}

}  // namespace quil::ui

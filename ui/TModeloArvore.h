#pragma once
// The navigation tree as a Qt item model. It holds nothing of its own: every index carries the
// tree's node id, and rows, texts and icons are read from TArvore when the view asks, so that
// only what is expanded and visible is ever touched (no database access, no object per node).
//
// Changes reach the view through the tree's observer: on the window thread they become the
// model's begin/end signals as they happen; from a background job they are queued to the window
// thread (a state change repaints its row, anything structural resets the model).
#include <QAbstractItemModel>
#include <QIcon>
#include <QPersistentModelIndex>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "registry/TArvore.h"

namespace quil::ui {

class TModeloArvore : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Papel { PapelNo = Qt::UserRole + 1, PapelIcone, PapelNivel };

    explicit TModeloArvore(TArvore& arvore, QObject* pai = nullptr);
    ~TModeloArvore() override;

    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override;
    QModelIndex parent(const QModelIndex& indice) const override;
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    bool hasChildren(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

    TArvore& Arvore() const { return arvore_; }
    // The index of a node (invalid for kSemNo or a node that no longer exists) and back.
    QModelIndex IndiceDoNo(IdNo no) const;
    static IdNo NoDoIndice(const QModelIndex& indice);

    // The tree's image list: the icon at an index of IconeArvore (a null icon elsewhere).
    static QIcon Icone(int indice);
    static constexpr int kQuantidadeIcones = 26;

private:
    void Observa(const TMudancaArvore& m);
    void NaJanela(const TMudancaArvore& m);
    void ReordenacaoInicio(IdNo pai, bool todos);
    void ReordenacaoFim();
    void DadosDoNo(IdNo no);

    TArvore& arvore_;
    // Persistent indices held across a re-sort, by node id.
    QModelIndexList persistentes_;
    std::vector<IdNo> nosPersistentes_;
    // A structural change from another thread is pending a reset on the window thread.
    std::shared_ptr<std::atomic<bool>> resetPendente_;
    // Nodes whose text or icon another thread changed, waiting for the window thread.
    struct Pendentes {
        std::mutex mutex;
        std::vector<IdNo> nos;
    };
    std::shared_ptr<Pendentes> pendentes_;
};

}  // namespace quil::ui

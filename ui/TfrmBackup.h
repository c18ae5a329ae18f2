#pragma once
// "Backup do Sistema" and "Restaurar Backup": thin windows over FazBackup and RestauraBackup.
#include <QDialog>
#include <functional>

#include "core/TIbxUtils.h"

class QLabel;
class QPushButton;

namespace quil::ui {

class TfrmBackup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBackup(TIbxUtils& db, QWidget* pai = nullptr);
    // The save dialog; tests answer it.
    std::function<QString(const QString& proposto)> escolheArquivo;
    void btnAvancarClick();

    QLabel* lblStatus;
    QPushButton* btnAvancar;
    QPushButton* btnCancelar;

private:
    TIbxUtils& db_;
};

class TfrmRestaurarBackup : public QDialog {
    Q_OBJECT
public:
    // formato: 0 current, 1 version 1.3.3.
    TfrmRestaurarBackup(TIbxUtils& db, int formato, QWidget* pai = nullptr);
    std::function<QString(const QString& pasta)> escolheArquivo;
    // After a restore: the owner rebuilds what mirrors the database, and shows the closing
    // inconsistency report when asked.
    std::function<void()> aoRestaurar;
    std::function<void()> mostraInconsistencias;
    void btnAvancarClick();
    bool Sucesso() const { return sucesso_; }

    QLabel* lblStatus;
    QPushButton* btnAvancar;
    QPushButton* btnCancelar;

private:
    TIbxUtils& db_;
    int formato_;
    bool sucesso_ = false;
};

}  // namespace quil::ui

#pragma once
// Busy state of a command: the hourglass pointer and the given controls disabled for as long
// as the guard lives; both come back when it goes, also when the command throws.
//
// The controls, not the whole window, are disabled: a dialog opened meanwhile as the window's
// child (progress of a file job, a message) must stay usable. Each control gets back the state
// it had, so guards may nest.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quil::ui {

class TCursorOcupado {
public:
    TCursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }

    explicit TCursorOcupado(const std::vector<QWidget*>& controles) : TCursorOcupado() {
        for (QWidget* w : controles) {
            if (!w) continue;
            // WA_ForceDisabled: disabled by an explicit call, not through a disabled parent.
            controles_.emplace_back(w, w->testAttribute(Qt::WA_ForceDisabled));
            w->setEnabled(false);
        }
    }
    TCursorOcupado(std::initializer_list<QWidget*> controles)
        : TCursorOcupado(std::vector<QWidget*>(controles)) {}

    ~TCursorOcupado() {
        for (auto it = controles_.rbegin(); it != controles_.rend(); ++it)
            if (it->first) it->first->setEnabled(!it->second);
        QApplication::restoreOverrideCursor();
    }

    TCursorOcupado(const TCursorOcupado&) = delete;
    TCursorOcupado& operator=(const TCursorOcupado&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> controles_;  // control, was disabled itself
};

}  // namespace quil::ui

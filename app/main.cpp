// Launcher: hands the command line to the library and calls its single entry.
#include "app/CallMainForm.h"
#include "core/TAplicacao.h"

int main(int argc, char** argv) {
    quil::TAplicacao::DefineArgumentos(argc, argv);
    return CallMainForm();
}

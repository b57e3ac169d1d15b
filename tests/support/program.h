#pragma once

#include "shell/application.h"
#include "support/fakes.h"

#include <QByteArray>

#include <functional>
#include <optional>

class TF_Main;
class TF_Jishu;
class TF_Toroku;

// The program started over fake services, as the window tests begin: Data.txt
// holds `data` (there is none for nullopt), `beforeStart` may change the
// working folder or the fakes, then the three windows are created as at
// start-up and the main window is on screen.
struct StartedProgram
{
    explicit StartedProgram(const std::optional<QByteArray> &data = QByteArray("Z"),
                            const std::function<void(TestServices &)> &beforeStart = {});

    TF_Main &main() const { return *app.F_Main; }
    TF_Jishu &jishu() const { return *app.F_Jishu; }
    TF_Toroku &toroku() const { return *app.F_Toroku; }
    // The bytes of Data.txt now.
    QByteArray data() const { return fx.readFile(QStringLiteral("Data.txt")); }

    TestServices fx;
    Application app{fx.services()};
};

/*
 * Settles Data.txt first, then lets the test alter the fakes, and only then starts the
 * application, so start-up sees both.
 */
#include "support/program.h"

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"

StartedProgram::StartedProgram(const std::optional<QByteArray> &data,
                               const std::function<void(TestServices &)> &beforeStart)
{
    if (data)
        fx.writeFile(QStringLiteral("Data.txt"), *data);
    else
        fx.removeFile(QStringLiteral("Data.txt"));
    if (beforeStart)
        beforeStart(fx);
    app.start();
}

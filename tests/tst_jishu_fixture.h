#pragma once

// The self-study window over the fake services, driven through the pupil
// driver (support/pupil.h), with the few readings its tests share.

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "platform/error.h"
#include "shell/application.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"
#include "support/soundfailures.h"

#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

class JishuFixture : public StartedProgram
{
public:
    // Starts the program with Data.txt holding `data` (after removing the
    // named files from the working folder) and shows the self-study window.
    explicit JishuFixture(const QByteArray &data = "C", const QStringList &missing = {})
        : StartedProgram(data, [&](TestServices &services) {
              for (const QString &name : missing)
                  services.removeFile(name);
          })
    {
        w = app.F_Jishu.get();
        w->showForm();
    }

    TF_Jishu *w = nullptr;

    int category() const { return w->RG1->itemIndex(); }
    // The entry number of the prompt at the current position.
    int entry() const { return w->orderAt(w->position()); }

    // Lets the open prompt run out while the memorise message that follows
    // stays open `openMs` (virtual ms): past the 10 s pause, closing it starts
    // a second pause. Returns when the message has been closed.
    void timeOutWithMessageOpen(qint64 openMs)
    {
        fx.dialogs.whileNextBoxOpen([this, openMs](const Box &) { fx.clock.advance(openMs); });
        fx.clock.advance(7000);
    }

    // Times of the beeps from `from` (virtual ms) on.
    QList<qint64> beepsFrom(qint64 from) const
    {
        QList<qint64> at;
        for (const auto &e : fx.audio.events)
            if (e.kind == RecordingAudio::Event::Beep && e.at >= from)
                at << e.at;
        return at;
    }
    int plays(const QString &file) const { return fx.audio.count(RecordingAudio::Event::Play, file); }

    QStringList counters() const
    {
        return {w->LblMondaisu->text(),   w->LblSeikai->text(),      w->LblMachigai->text(),
                w->LblSeikairitu->text(), w->LblNokoriJikan->text(), w->LblGoukeiJikan->text()};
    }
};

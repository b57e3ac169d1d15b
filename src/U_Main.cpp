/*
 * Opens a 632 by 373 form with a close box and keeps the application reference.
 */
#include "U_Main.h"

#include "shell/application.h"

TF_Main::TF_Main(Application &app)
    : Form(app.services(), QStringLiteral("ノルミトの練習（MADE BY ソラネコ塾）"), 632, 373, TitleButtons::CloseBox), m_app(app)
{
    setObjectName(QStringLiteral("F_Main"));
}

void TF_Main::FormCreate() {}

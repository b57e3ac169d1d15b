/*
 * Opens a 632 by 373 form without title buttons and keeps the application reference.
 */
#include "U_Jishu.h"

#include "shell/application.h"

TF_Jishu::TF_Jishu(Application &app)
    : Form(app.services(), QStringLiteral("ノルミトの練習（MADE BY ソラネコ塾）"), 632, 373, TitleButtons::None), m_app(app)
{
    setObjectName(QStringLiteral("F_Jishu"));
}

void TF_Jishu::FormCreate() {}

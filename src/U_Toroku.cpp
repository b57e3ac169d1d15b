/*
 * Opens a small 242 by 95 form with a close box.
 */
#include "U_Toroku.h"

#include "shell/application.h"

TF_Toroku::TF_Toroku(Application &app)
    : Form(app.services(), QStringLiteral("登録"), 242, 95, TitleButtons::CloseBox), m_app(app)
{
    setObjectName(QStringLiteral("F_Toroku"));
}

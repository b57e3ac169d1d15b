#pragma once

#include "platform/form.h"

class Application;

// The main window and its timed drill.
class TF_Main : public Form
{
public:
    explicit TF_Main(Application &app);
    void FormCreate();

private:
    Application &m_app;
};

#pragma once

#include "platform/form.h"

class Application;

// The self-study window and its test.
class TF_Jishu : public Form
{
public:
    explicit TF_Jishu(Application &app);
    void FormCreate();

private:
    Application &m_app;
};

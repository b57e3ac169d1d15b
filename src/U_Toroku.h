#pragma once

#include "platform/form.h"

class Application;

// The registration window: choosing the student letter.
class TF_Toroku : public Form
{
public:
    explicit TF_Toroku(Application &app);

private:
    Application &m_app;
};

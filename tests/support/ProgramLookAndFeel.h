#pragma once

#include "gui/VexoLookAndFeel.h"

/** The program's look-and-feel as the default, on freshly loaded typefaces, for as long as the
    object lives; afterwards the framework's own again, and no typeface kept. */
class ProgramLookAndFeel
{
public:
    ProgramLookAndFeel();
    ~ProgramLookAndFeel();

    Gui::VexoLookAndFeel& get() { return *lookAndFeel; }

private:
    std::unique_ptr<Gui::VexoLookAndFeel> lookAndFeel;
};

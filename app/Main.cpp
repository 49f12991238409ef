/*
 * Starts the program with TarnwickApplication as the framework's application class.
 */
#include "app/TarnwickApplication.h"

START_JUCE_APPLICATION (TarnwickApplication)

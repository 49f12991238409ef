#pragma once

/** Points HOME (and the XDG folders the framework reads) at a fresh temporary folder, so that no
    test or benchmark ever touches a real user's files. Call before the framework starts.
    Returns the folder. */
const char* useFreshTemporaryHome();

/** Removes the folder made by useFreshTemporaryHome, unless TARNWICK_KEEP_TEST_HOME is set. */
void removeTemporaryHome();

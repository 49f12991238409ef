# Under Wine: the tests that are Linux-only by nature (a JACK server, the bash scripts that start
# the Linux program, HTTPS inside a mount namespace) are left out; the whole Windows program runs
# end to end instead, with its own JACK server, display and Wine prefix.
add_test(NAME EndToEndMeasurementUnderWine
    COMMAND xvfb-run -a -s "-screen 0 1920x1080x24"
            bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/end-to-end.sh" $<TARGET_FILE:Tarnwick>
            "${CMAKE_BINARY_DIR}/wine-prefix-end-to-end" "${CMAKE_BINARY_DIR}/screenshots")
set_tests_properties(EndToEndMeasurementUnderWine PROPERTIES LABELS "e2e;wine" TIMEOUT 900 RUN_SERIAL TRUE)

# Makes the release archive with cpack in a folder of its own, unpacks it and runs the end-to-end
# test that takes it as a player's mod folder (tests/e2e/release_archive_test.cpp).
# Arguments: BUILD (the build folder), CPACK (the cpack program), E2E (the end-to-end tests).
set(work ${BUILD}/release-archive-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${work}/archive
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed (${status}):\n${output}")
endif()
file(GLOB archives ${work}/archive/*.tar.gz)
list(LENGTH archives count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} archives, not one: ${archives}")
endif()
file(ARCHIVE_EXTRACT INPUT ${archives} DESTINATION ${work}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E env MARROWICK_RELEASE_ARCHIVE=${archives}
                        MARROWICK_RELEASE_FOLDER=${work}/unpacked
                        ${E2E} --gtest_also_run_disabled_tests --gtest_filter=ReleaseArchive.*
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the release archive is not a mod folder that starts (${status})")
endif()
# The archive and its unpacked copy hold the library twice over: kept only when the check fails.
file(REMOVE_RECURSE ${work})

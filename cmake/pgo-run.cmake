# Runs the instrumented program on the training session unless it ran since both were built.
#     cmake -DPROGRAM=... -DTRAINER=... -DSESSION=... -DPROFILE=folder -P pgo-run.cmake
set(ran ${PROFILE}/ran)
if(EXISTS ${ran} AND ${ran} IS_NEWER_THAN ${PROGRAM} AND ${ran} IS_NEWER_THAN ${TRAINER})
    return()
endif()
# The instrumented program adds its counts to those it finds: start from none.
file(REMOVE_RECURSE ${PROFILE})
file(MAKE_DIRECTORY ${PROFILE})
execute_process(COMMAND ${TRAINER} OUTPUT_FILE ${SESSION} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TRAINER} failed: ${status}")
endif()
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${SESSION} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} < ${SESSION} failed: ${status}")
endif()
file(TOUCH ${ran})

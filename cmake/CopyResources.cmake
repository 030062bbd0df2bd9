# cmake -DSOURCE=<resources> -DTARGET=<folder> -P CopyResources.cmake
# Copies the resources beside the programs. The settings file only when there is none yet:
# the programs write into it, and a build must not take the user's settings away.
file(COPY "${SOURCE}/" DESTINATION "${TARGET}" PATTERN settings.dat EXCLUDE)
if(NOT EXISTS "${TARGET}/settings.dat")
  file(COPY "${SOURCE}/settings.dat" DESTINATION "${TARGET}")
endif()

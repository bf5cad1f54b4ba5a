# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian package: Debian
# keeps games in /usr/games, while `cmake --install` keeps the usual bin/. The data folder
# is found relative to the program (../share/hangets), which holds from games/ as from bin/.
file(GLOB_RECURSE staged_games LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/hangets")
if(NOT staged_games)
  message(FATAL_ERROR "DebGames.cmake: no bin/hangets under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(game ${staged_games})
  get_filename_component(bin "${game}" DIRECTORY)
  get_filename_component(prefix "${bin}" DIRECTORY)
  file(MAKE_DIRECTORY "${prefix}/games")
  file(RENAME "${game}" "${prefix}/games/hangets")
  file(GLOB left "${bin}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${bin}")
  endif()
endforeach()

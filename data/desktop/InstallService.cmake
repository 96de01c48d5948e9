# Install-time part of data/desktop/CMakeLists.txt: writes the D-Bus
# activation file with the program's full path under the prefix in effect now.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(IS_ABSOLUTE "${vantrel_bindir}")
  set(VANTREL_INSTALL_BINDIR "${vantrel_bindir}")
else()
  set(VANTREL_INSTALL_BINDIR "${prefix}/${vantrel_bindir}")
endif()
# A folder per prefix, so that installs into two prefixes at once do not
# overwrite each other's file; removed once installed.
string(MD5 key "${VANTREL_INSTALL_BINDIR}")
set(service "${vantrel_service_dir}/${key}/org.freedesktop.FileManager1.service")
configure_file("${vantrel_service_in}" "${service}" @ONLY)
if(IS_ABSOLUTE "${vantrel_datadir}")
  set(destination "${vantrel_datadir}/dbus-1/services")
else()
  set(destination "${prefix}/${vantrel_datadir}/dbus-1/services")
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${service}")
file(REMOVE_RECURSE "${vantrel_service_dir}/${key}")

# The Debian package (`make package`): what `cmake --install` puts under
# /usr, with the libraries' packages as dependencies.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lantica)
set(CPACK_PACKAGE_VENDOR "Morvel")
set(CPACK_PACKAGE_CONTACT "Morvel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pratiche di trasferimento immobiliare")
set(CPACK_PACKAGE_DESCRIPTION
    "Lantica prepara le pratiche di compravendita, donazione e divisione: soggetti, immobili, quote, imposte di trasferimento, contratti, relazione tecnica e modelli ufficiali.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program starts or reads at run time without linking it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation, fonts-liberation2, fonts-crosextra-carlito, libreoffice-writer-nogui, hunspell-it, qt6-translations-l10n")
include(CPack)

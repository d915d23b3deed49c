REM A template written from a document of ours, in the format of its filter.
REM LibreOffice's Word export places the drawings of a header where its
REM layout last put them, and those of a header that no page has shown at 0:
REM a one-page template with a header of its own for even pages would lose
REM that header's drawings. A page break added at the end lays out the even
REM page too, and goes again before the template is stored, so the template
REM keeps the document's own text and pages.
REM   cSorgente  the document
REM   cUscita    the template written
REM   cFiltro    LibreOffice's filter for it
Sub ScriviModello(cSorgente As String, cUscita As String, cFiltro As String)
  Dim aApri(0) As New com.sun.star.beans.PropertyValue
  aApri(0).Name = "Hidden" : aApri(0).Value = True
  oDoc = StarDesktop.loadComponentFromURL(ConvertToURL(cSorgente), "_blank", 0, aApri())
  oTesto = oDoc.getText()
  oFine = oTesto.createTextCursor()
  oFine.gotoEnd(False)
  lRotturaPropria = oFine.getPropertyState("BreakType") = _
                    com.sun.star.beans.PropertyState.DIRECT_VALUE
  nRottura = oFine.BreakType
  oTesto.insertControlCharacter(oFine, com.sun.star.text.ControlCharacter.PARAGRAPH_BREAK, False)
  oFine.BreakType = com.sun.star.style.BreakType.PAGE_BEFORE
  REM Asking for the page count lays out every page.
  nPagine = oDoc.getCurrentController().getPropertyValue("PageCount")

  REM The added paragraph joined back into the last one, which gets its own
  REM break again.
  oFine.gotoEnd(False)
  oFine.goLeft(1, True)
  oFine.setString("")
  If lRotturaPropria Then
    oFine.BreakType = nRottura
  Else
    oFine.setPropertyToDefault("BreakType")
  End If

  Dim aSalva(0) As New com.sun.star.beans.PropertyValue
  aSalva(0).Name = "FilterName" : aSalva(0).Value = cFiltro
  oDoc.storeToURL(ConvertToURL(cUscita), aSalva())
  oDoc.close(True)
End Sub

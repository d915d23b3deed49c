REM A document made from a template with our text as its body, the way the
REM word processor makes a new document from one: the template's page
REM set-up, headers and styles kept, the body set in where the template's
REM text begins.
REM   cModello   the template
REM   cCorpo     our text, RTF
REM   cUscita    the document written
REM   cFiltro    LibreOffice's filter for it
REM   lInterlinea  every paragraph at the template's exact line spacing,
REM                no widow or orphan control
REM   nMultiplo  page breaks added until the page count, on LibreOffice's
REM              own layout, is a multiple of it (0: none)
Sub ComponiSuModello(cModello As String, cCorpo As String, cUscita As String, _
                     cFiltro As String, lInterlinea As String, nMultiplo As String)
  Dim aApri(1) As New com.sun.star.beans.PropertyValue
  aApri(0).Name = "AsTemplate" : aApri(0).Value = True
  aApri(1).Name = "Hidden" : aApri(1).Value = True
  oDoc = StarDesktop.loadComponentFromURL(ConvertToURL(cModello), "_blank", 0, aApri())
  oTesto = oDoc.getText()
  oInizio = oTesto.createTextCursor()
  oInizio.gotoStart(False)
  aInterlinea = oInizio.ParaLineSpacing
  oInizio.insertDocumentFromURL(ConvertToURL(cCorpo), Array())

  REM The last paragraph of the body is joined to the template's paragraph
  REM and takes its indents and alignment: a body that ends with an empty
  REM paragraph gives that one up, and it goes again here, so that the last
  REM paragraph of the text keeps its own.
  oUltimo = oTesto.createTextCursor()
  oUltimo.gotoEnd(False)
  oUltimo.gotoStartOfParagraph(True)
  If oUltimo.getString() = "" Then
    oUltimo.gotoEnd(False)
    If oUltimo.goLeft(1, True) Then oUltimo.setString("")
  End If

  If lInterlinea = "1" Then
    REM The template's spacing made exact, so that line n sits where the
    REM template puts it whatever the font.
    aInterlinea.Mode = com.sun.star.style.LineSpacingMode.FIX
    oTutto = oTesto.createTextCursor()
    oTutto.gotoStart(False)
    oTutto.gotoEnd(True)
    oTutto.ParaLineSpacing = aInterlinea
    oTutto.ParaWidows = 0
    oTutto.ParaOrphans = 0
  End If

  nPassi = CInt(nMultiplo)
  If nPassi > 0 Then
    oControllo = oDoc.getCurrentController()
    nResto = oControllo.getPropertyValue("PageCount") Mod nPassi
    If nResto > 0 Then
      oFine = oTesto.createTextCursor()
      oFine.gotoEnd(False)
      For i = nResto To nPassi - 1
        oTesto.insertControlCharacter(oFine, com.sun.star.text.ControlCharacter.PARAGRAPH_BREAK, False)
        oFine.BreakType = com.sun.star.style.BreakType.PAGE_BEFORE
      Next i
    End If
  End If

  Dim aSalva(0) As New com.sun.star.beans.PropertyValue
  aSalva(0).Name = "FilterName" : aSalva(0).Value = cFiltro
  oDoc.storeToURL(ConvertToURL(cUscita), aSalva())
  oDoc.close(True)
End Sub

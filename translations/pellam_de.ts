<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CBurnerDlg</name>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add MPEG files to list.</source>
        <translation>MPEG-Dateien zur Liste hinzufügen.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the selected mpeg file from list.</source>
        <translation>Die gewählte MPEG-Datei aus der Liste entfernen.</translation>
    </message>
    <message>
        <source>Burn</source>
        <translation>Brennen</translation>
    </message>
    <message>
        <source>Start Burning...</source>
        <translation>Brennen starten...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Visit our homepage.</source>
        <translation>Unsere Website besuchen.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Help Content</source>
        <translation>Hilfethemen</translation>
    </message>
    <message>
        <source>Toolkit</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Utilities</source>
        <translation>Hilfsprogramme</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Remove the selected file from list.</source>
        <translation>Die gewählte Datei aus der Liste entfernen.</translation>
    </message>
    <message>
        <source>Remove all files from list.</source>
        <translation>Alle Dateien aus der Liste entfernen.</translation>
    </message>
    <message>
        <source>Play the selected file.</source>
        <translation>Die gewählte Datei abspielen.</translation>
    </message>
    <message>
        <source>Make the selected mpeg file up. </source>
        <translation>Die gewählte MPEG-Datei nach oben schieben.</translation>
    </message>
    <message>
        <source>Make the selected mpeg file down.</source>
        <translation>Die gewählte MPEG-Datei nach unten schieben.</translation>
    </message>
    <message>
        <source>&amp;Add Files</source>
        <translation>Dateien &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
</context>
<context>
    <name>CFileDialogEx</name>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Special File</source>
        <translation>Spezialdatei</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1-Datei</translation>
    </message>
</context>
<context>
    <name>CLauncherAboutDlg</name>
    <message>
        <source>About Pellam</source>
        <translation>Über Pellam</translation>
    </message>
</context>
<context>
    <name>CLauncherDlg</name>
    <message>
        <source>&amp;About MainApp...</source>
        <translation>&amp;Über Pellam...</translation>
    </message>
</context>
<context>
    <name>CStartBurningDlg</name>
    <message>
        <source>Start Burning</source>
        <translation>Brennen starten</translation>
    </message>
    <message>
        <source>Select output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Output Folder :</source>
        <translation>Ausgabeordner:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Temp Folder :</source>
        <translation>Temporärer Ordner:</translation>
    </message>
    <message>
        <source>TV Type :</source>
        <translation>Fernsehnorm:</translation>
    </message>
    <message>
        <source>Aspect Ratio :</source>
        <translation>Seitenverhältnis:</translation>
    </message>
    <message>
        <source>4:3   (Standard TV)</source>
        <translation>4:3 (herkömmlicher Fernseher)</translation>
    </message>
    <message>
        <source>16:9 (Wide Screen TV)</source>
        <translation>16:9 (Breitbildfernseher)</translation>
    </message>
    <message>
        <source>Letter Box :</source>
        <translation>Letterbox:</translation>
    </message>
    <message>
        <source>Auto add letter box</source>
        <translation>Balken automatisch ergänzen</translation>
    </message>
    <message>
        <source>Add letter box to keep original image scale</source>
        <translation>Schwarze Balken erhalten das ursprüngliche Bildformat</translation>
    </message>
    <message>
        <source>Select Driver :</source>
        <translation>Brenner:</translation>
    </message>
    <message>
        <source>Disc Label :</source>
        <translation>Disc-Name:</translation>
    </message>
    <message>
        <source>Burner Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Write Speed :</source>
        <translation>Schreibgeschwindigkeit:</translation>
    </message>
    <message>
        <source>The CD driver: some writers refuse the raw one at lead-in.</source>
        <translation>Der CD-Treiber: Manche Brenner lehnen den Raw-Modus beim Lead-in ab.</translation>
    </message>
    <message>
        <source>Simulate (write nothing)</source>
        <translation>Nur simulieren (nichts schreiben)</translation>
    </message>
    <message>
        <source>Eject after the burn</source>
        <translation>Nach dem Brennen auswerfen</translation>
    </message>
    <message>
        <source>Verify after the burn</source>
        <translation>Nach dem Brennen prüfen</translation>
    </message>
    <message>
        <source>Options :</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Burn</source>
        <translation>Brennen</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>Pellam</name>
    <message>
        <source>Can&apos;t start the burner:
%1
%2</source>
        <translation>Der Brenner lässt sich nicht starten:
%1
%2</translation>
    </message>
    <message>
        <source>Unable to open the help:
%1
%2</source>
        <translation>Die Hilfe lässt sich nicht öffnen:
%1
%2</translation>
    </message>
    <message>
        <source>Pellam</source>
        <translation>Pellam</translation>
    </message>
    <message>
        <source>Add MPEG files</source>
        <translation>MPEG-Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add MPEG-2 files</source>
        <translation>MPEG-2-Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Scanning Mpeg File...</source>
        <translation>MPEG-Datei wird geprüft...</translation>
    </message>
    <message>
        <source>It will take a few minutes for large file, Please wait....</source>
        <translation>Bei großen Dateien kann das einige Minuten dauern. Bitte warten...</translation>
    </message>
    <message>
        <source>Loading mpeg files</source>
        <translation>MPEG-Dateien werden geladen</translation>
    </message>
    <message>
        <source>The file&apos;s path is too long to be checked.</source>
        <translation>Der Pfad der Datei ist zu lang, um sie zu prüfen.</translation>
    </message>
    <message>
        <source>Failed to erase the disc.</source>
        <translation>Die Disc konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>Finalize the driver...</source>
        <translation>Disc wird abgeschlossen...</translation>
    </message>
    <message>
        <source>Fail to create image.</source>
        <translation>Das Abbild konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Prepare to create DVD Image.</source>
        <translation>DVD-Abbild wird vorbereitet.</translation>
    </message>
    <message>
        <source>Create DVD image done</source>
        <translation>DVD-Abbild erstellt</translation>
    </message>
    <message>
        <source>Failed to create DVD image</source>
        <translation>Das DVD-Abbild konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Mutliplexing ...</source>
        <translation>Multiplexen...</translation>
    </message>
    <message>
        <source>Failed to Multiplex</source>
        <translation>Multiplexen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed to demultiplex mpeg file.</source>
        <translation>Die MPEG-Datei ließ sich nicht in ihre Ströme zerlegen.</translation>
    </message>
    <message>
        <source>Erasing the disc...</source>
        <translation>Disc wird gelöscht...</translation>
    </message>
    <message>
        <source>Burning... %1%</source>
        <translation>Wird gebrannt... %1 %</translation>
    </message>
    <message>
        <source>Burn the disc successfully.</source>
        <translation>Die Disc wurde erfolgreich gebrannt.</translation>
    </message>
    <message>
        <source>Click &quot;Start&quot; to burn a copy; Click &quot;Cancel&quot; to return.</source>
        <translation>Klicken Sie auf „Starten“, um eine Kopie zu brennen, oder auf „Abbrechen“, um zurückzukehren.</translation>
    </message>
    <message>
        <source>Click &quot;Burn&quot; to burn a copy; Click &quot;Cancel&quot; to return.</source>
        <translation>Klicken Sie auf „Brennen“, um eine Kopie zu brennen, oder auf „Abbrechen“, um zurückzukehren.</translation>
    </message>
    <message>
        <source>Click &quot;Finish&quot; to close the program.</source>
        <translation>Klicken Sie auf „Fertig“, um das Programm zu schließen.</translation>
    </message>
    <message>
        <source>Click &quot;Burn&quot; to burn another copy; Click &quot;Finish&quot; to close the program.</source>
        <translation>Klicken Sie auf „Brennen“ für eine weitere Kopie oder auf „Fertig“, um das Programm zu schließen.</translation>
    </message>
    <message>
        <source>Would you really like to abort the burn
process?

Info:Interrupting burning may make your
disc unreadable!</source>
        <translation>Möchten Sie das Brennen wirklich
abbrechen?

Hinweis: Ein abgebrochener Brennvorgang kann
die Disc unlesbar machen!</translation>
    </message>
    <message>
        <source>It is creating the cue image.
Would you really like to abort the process?</source>
        <translation>Das CD-Abbild wird gerade erstellt.
Möchten Sie den Vorgang wirklich abbrechen?</translation>
    </message>
    <message>
        <source>The disc is being finalized and cannot be stopped now:
a half-finalized disc is unusable.

The job ends by itself when the writer has finished.</source>
        <translation>Die Disc wird gerade abgeschlossen und lässt sich jetzt nicht anhalten:
eine halb abgeschlossene Disc ist unbrauchbar.

Der Auftrag endet von selbst, sobald der Brenner fertig ist.</translation>
    </message>
    <message>
        <source>Can&apos;t find writer with burning capabilities.</source>
        <translation>Es wurde kein Laufwerk gefunden, das brennen kann.</translation>
    </message>
    <message>
        <source>No disc in the writer.
Please insert a blank disc into the writer.</source>
        <translation>Im Brenner liegt keine Disc.
Bitte legen Sie einen Rohling ein.</translation>
    </message>
    <message>
        <source>Please insert a blank CD disc into the writer.</source>
        <translation>Bitte legen Sie einen CD-Rohling in den Brenner.</translation>
    </message>
    <message>
        <source>The disc in the drive is not empty.
Writing to this disc will erase any existing data on it.
Do you want to proceed?</source>
        <translation>Die Disc im Laufwerk ist nicht leer.
Beim Beschreiben gehen alle Daten darauf verloren.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Please insert a blank writable disc into the writer.</source>
        <translation>Bitte legen Sie einen beschreibbaren Rohling in den Brenner.</translation>
    </message>
    <message>
        <source> Disc Type: SVCD</source>
        <translation> Disc-Typ: SVCD</translation>
    </message>
    <message>
        <source> Disc Type: DVD</source>
        <translation> Disc-Typ: DVD</translation>
    </message>
    <message>
        <source> Disc Type: VCD</source>
        <translation> Disc-Typ: VCD</translation>
    </message>
    <message>
        <source> Please add SVCD compatible MPEG-2 files ... </source>
        <translation> Bitte fügen Sie SVCD-taugliche MPEG-2-Dateien hinzu ... </translation>
    </message>
    <message>
        <source> Please add DVD compatible MPEG-2 files ... </source>
        <translation> Bitte fügen Sie DVD-taugliche MPEG-2-Dateien hinzu ... </translation>
    </message>
    <message>
        <source> Please add VCD compatible MPEG-1 files ...</source>
        <translation> Bitte fügen Sie VCD-taugliche MPEG-1-Dateien hinzu ...</translation>
    </message>
    <message>
        <source>Plase add a mpeg file at least!</source>
        <translation>Bitte fügen Sie mindestens eine MPEG-Datei hinzu!</translation>
    </message>
    <message>
        <source>Do you want to remove all files from list?</source>
        <translation>Möchten Sie alle Dateien aus der Liste entfernen?</translation>
    </message>
    <message>
        <source>The total size is larger than 700MB.
It is possible the target file size is too large to fit on one CD disc.

Do you want to continue?</source>
        <translation>Die Gesamtgröße übersteigt 700 MB.
Die Dateien passen womöglich nicht auf eine CD.

Möchten Sie trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>The total size is larger than 4300MB.
It is possible the target file size is too large to fit on one DVD disc.

Do you want to continue?</source>
        <translation>Die Gesamtgröße übersteigt 4300 MB.
Die Dateien passen womöglich nicht auf eine DVD.

Möchten Sie trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>The MPEG files are still being checked.
Please click Burn again when the check has finished.</source>
        <translation>Die MPEG-Dateien werden noch geprüft.
Bitte klicken Sie erneut auf „Brennen“, sobald die Prüfung abgeschlossen ist.</translation>
    </message>
    <message>
        <source>Fail to read register!  </source>
        <translation>Die Registrierung ließ sich nicht lesen!</translation>
    </message>
    <message>
        <source>Orvanta MPEG to SVCD Burner </source>
        <translation>Orvanta MPEG-zu-SVCD-Brenner </translation>
    </message>
    <message>
        <source>Orvanta MPEG to VCD Burner </source>
        <translation>Orvanta MPEG-zu-VCD-Brenner </translation>
    </message>
    <message>
        <source>This program needs directX 8.0 or greater to run!   </source>
        <translation>Dieses Programm benötigt DirectX 8.0 oder neuer!</translation>
    </message>
    <message>
        <source>Can&apos;t load mplex DLL!</source>
        <translation>Die mplex-Bibliothek lässt sich nicht laden!</translation>
    </message>
    <message>
        <source>Load mplex DLL error!</source>
        <translation>Fehler beim Laden der mplex-Bibliothek!</translation>
    </message>
    <message>
        <source>Demultiplexing  %1%</source>
        <translation>Ströme werden getrennt  %1 %</translation>
    </message>
    <message>
        <source>Building VOB files... %1%</source>
        <translation>VOB-Dateien werden erstellt... %1 %</translation>
    </message>
    <message>
        <source>Creating DVD image...  %1%</source>
        <translation>DVD-Abbild wird erstellt...  %1 %</translation>
    </message>
    <message>
        <source>Multiplexing %1% </source>
        <translation>Ströme werden zusammengeführt %1 % </translation>
    </message>
    <message>
        <source>It is demultiplexing the video and audio stream.
Would you really like to abort the process?</source>
        <translation>Video- und Audiostrom werden gerade getrennt.
Möchten Sie den Vorgang wirklich abbrechen?</translation>
    </message>
    <message>
        <source>It is multiplexing the video and audio stream.
Would you really like to abort the process?</source>
        <translation>Video- und Audiostrom werden gerade zusammengeführt.
Möchten Sie den Vorgang wirklich abbrechen?</translation>
    </message>
    <message>
        <source>It is creating the DVD image.
Would you really like to abort the process?</source>
        <translation>Das DVD-Abbild wird gerade erstellt.
Möchten Sie den Vorgang wirklich abbrechen?</translation>
    </message>
    <message>
        <source>The file: %1
 is not a %2 compatible mpeg file,Can&apos;t burn it directly to video disc.</source>
        <translation>Die Datei %1
ist keine %2-taugliche MPEG-Datei und lässt sich nicht direkt auf eine Video-Disc brennen.</translation>
    </message>
    <message>
        <source>You need to convert it to %1 format use the our Orvanta Video Converter or other video conerting tools.</source>
        <translation>Wandeln Sie sie mit dem Orvanta Video Converter oder einem anderen Videokonverter ins %1-Format um.</translation>
    </message>
    <message>
        <source>Invalid MPEG file</source>
        <translation>Ungeeignete MPEG-Datei</translation>
    </message>
    <message>
        <source>The Disc Label included following invalid character:
 / , \ , : , * , ? , &quot; , &lt; , &gt; , |  

Please edit it again.</source>
        <translation>Der Disc-Name enthält eines dieser unzulässigen Zeichen:
 / , \ , : , * , ? , &quot; , &lt; , &gt; , |  

Bitte ändern Sie ihn.</translation>
    </message>
    <message>
        <source>Create output directory failed!
Please change the output directory with clicking Select button! </source>
        <translation>Der Ausgabeordner ließ sich nicht anlegen!
Bitte wählen Sie mit „Auswählen“ einen anderen.</translation>
    </message>
    <message>
        <source>The Disc Label is empty.

Please edit it again.</source>
        <translation>Der Disc-Name ist leer.

Bitte geben Sie einen ein.</translation>
    </message>
    <message>
        <source>The Disc Label cannot be &quot;.&quot; or &quot;..&quot;, which name no folder of their own.

Please edit it again.</source>
        <translation>Der Disc-Name darf nicht „.“ oder „..“ lauten, denn diese bezeichnen keinen eigenen Ordner.

Bitte ändern Sie ihn.</translation>
    </message>
    <message>
        <source>Please choose another output folder.</source>
        <translation>Bitte wählen Sie einen anderen Ausgabeordner.</translation>
    </message>
    <message>
        <source> MPEG Files</source>
        <translation> MPEG-Dateien</translation>
    </message>
    <message>
        <source> Size(MB)</source>
        <translation> Größe (MB)</translation>
    </message>
    <message>
        <source> Solution</source>
        <translation> Auflösung</translation>
    </message>
    <message>
        <source> Framerate</source>
        <translation> Bildrate</translation>
    </message>
    <message>
        <source> Duration</source>
        <translation> Dauer</translation>
    </message>
    <message>
        <source> Bitrate</source>
        <translation> Bitrate</translation>
    </message>
    <message>
        <source> %1 file(s), Size: %2MB</source>
        <translation> %1 Datei(en), Größe: %2 MB</translation>
    </message>
    <message>
        <source> 0 file(s), Size: 0.0MB</source>
        <translation> 0 Datei(en), Größe: 0.0 MB</translation>
    </message>
    <message>
        <source>Make XML...</source>
        <translation>XML-Datei wird erstellt...</translation>
    </message>
    <message>
        <source>Failed to make XML file.</source>
        <translation>Die XML-Datei ließ sich nicht erstellen.</translation>
    </message>
    <message>
        <source>The VideoCD XML doesn&apos;t exist.</source>
        <translation>Die VideoCD-XML-Datei fehlt.</translation>
    </message>
    <message>
        <source>Erasing the disc....</source>
        <translation>Disc wird gelöscht...</translation>
    </message>
    <message>
        <source>Erase done</source>
        <translation>Disc gelöscht</translation>
    </message>
    <message>
        <source>Prepare...</source>
        <translation>Vorbereitung...</translation>
    </message>
    <message>
        <source>Burning... 0%</source>
        <translation>Wird gebrannt... 0 %</translation>
    </message>
    <message>
        <source>Burning... %1% </source>
        <translation>Wird gebrannt... %1 % </translation>
    </message>
    <message>
        <source>Failed to burn the disc</source>
        <translation>Die Disc ließ sich nicht brennen</translation>
    </message>
    <message>
        <source>Elapsed Time : %1</source>
        <translation>Verstrichene Zeit: %1</translation>
    </message>
    <message>
        <source>Drive&apos;s own</source>
        <translation>Vorgabe des Laufwerks</translation>
    </message>
    <message>
        <source>This step cannot be stopped; the job stops at the next step that can.</source>
        <translation>Dieser Schritt lässt sich nicht anhalten; der Auftrag hält beim nächsten Schritt an, der es erlaubt.</translation>
    </message>
    <message>
        <source>The disc is being finalized and cannot be stopped now; the job ends normally.</source>
        <translation>Die Disc wird gerade abgeschlossen und lässt sich jetzt nicht anhalten; der Auftrag endet regulär.</translation>
    </message>
    <message>
        <source>Please insert a blank writable disc into the driver.</source>
        <translation>Bitte legen Sie einen beschreibbaren Rohling in das Laufwerk.</translation>
    </message>
    <message>
        <source>The operating system is out
of memory or resources.</source>
        <translation>Dem Betriebssystem fehlen
Speicher oder Ressourcen.</translation>
    </message>
    <message>
        <source>The specified file was not found.</source>
        <translation>Die angegebene Datei wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The specified path was not found.</source>
        <translation>Der angegebene Pfad wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The operating system denied
access to the specified file.</source>
        <translation>Das Betriebssystem verweigert
den Zugriff auf die Datei.</translation>
    </message>
    <message>
        <source>There was not enough memory to complete the operation.</source>
        <translation>Der Speicher reichte für den Vorgang nicht aus.</translation>
    </message>
    <message>
        <source>The .EXE file is invalid
(non-Win32 .EXE or error in .EXE image).</source>
        <translation>Die .EXE-Datei ist ungültig
(keine Win32-.EXE oder fehlerhaftes Abbild).</translation>
    </message>
    <message>
        <source>A sharing violation occurred. </source>
        <translation>Die Datei wird von einem anderen Programm verwendet.</translation>
    </message>
    <message>
        <source>The filename association is
incomplete or invalid.</source>
        <translation>Die Dateizuordnung ist
unvollständig oder ungültig.</translation>
    </message>
    <message>
        <source>The DDE transaction could not
be completed because the request timed out.</source>
        <translation>Die DDE-Transaktion ließ sich nicht abschließen,
weil die Anfrage zu lange dauerte.</translation>
    </message>
    <message>
        <source>The DDE transaction failed.</source>
        <translation>Die DDE-Transaktion ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The DDE transaction could not
be completed because other DDE transactions
were being processed.</source>
        <translation>Die DDE-Transaktion ließ sich nicht abschließen,
weil gerade andere DDE-Transaktionen
bearbeitet wurden.</translation>
    </message>
    <message>
        <source>There is no application associated
with the given filename extension.</source>
        <translation>Mit dieser Dateiendung ist
kein Programm verknüpft.</translation>
    </message>
    <message>
        <source>The specified dynamic-link library was not found.</source>
        <translation>Die angegebene Bibliothek wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Unknown Error (%1) occurred.</source>
        <translation>Unbekannter Fehler (%1).</translation>
    </message>
    <message>
        <source>Unable to open hyperlink:
%1</source>
        <translation>Der Link lässt sich nicht öffnen:
%1</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>&amp;About Vandrel...</source>
        <translation>&amp;Über Vandrel...</translation>
    </message>
    <message>
        <source>Visit Our Homepage</source>
        <translation>Unsere Website besuchen</translation>
    </message>
    <message>
        <source>Technical Support</source>
        <translation>Technischer Support</translation>
    </message>
    <message>
        <source>The list already holds %1 files, and an SVCD has tracks for at most %1 (tracks 2 to 99 of the CD).</source>
        <translation>Die Liste enthält schon %1 Dateien, und eine SVCD hat höchstens %1 Titel (Spuren 2 bis 99 der CD).</translation>
    </message>
    <message>
        <source>The list already holds %1 files, and a VCD has tracks for at most %1 (tracks 2 to 99 of the CD).</source>
        <translation>Die Liste enthält schon %1 Dateien, und eine VCD hat höchstens %1 Titel (Spuren 2 bis 99 der CD).</translation>
    </message>
    <message>
        <source>Burning a disc</source>
        <translation>Eine Disc wird gebrannt</translation>
    </message>
    <message>
        <source>Burn finished</source>
        <translation>Brennen abgeschlossen</translation>
    </message>
    <message>
        <source>Burn failed</source>
        <translation>Brennen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Discs cannot be written in a drive; the Image Recorder still records them into files.</source>
        <translation>In einem Laufwerk lassen sich keine Discs brennen; der Image Recorder schreibt sie weiterhin in Dateien.</translation>
    </message>
    <message>
        <source>No DVD can be made without it.</source>
        <translation>Ohne dieses Programm lässt sich keine DVD erstellen.</translation>
    </message>
    <message>
        <source>writes the image to a CD in a drive and erases rewritable CDs</source>
        <translation>schreibt das Abbild auf eine CD im Laufwerk und löscht wiederbeschreibbare CDs</translation>
    </message>
    <message>
        <source>multiplexes the video and audio of each file for the DVD</source>
        <translation>führt Bild und Ton jeder Datei für die DVD zusammen</translation>
    </message>
    <message>
        <source>authors the DVD&apos;s VIDEO_TS folder</source>
        <translation>erstellt den VIDEO_TS-Ordner der DVD</translation>
    </message>
    <message>
        <source>tells what disc is in a drive</source>
        <translation>erkennt, welche Disc im Laufwerk liegt</translation>
    </message>
    <message>
        <source>writes the DVD to a disc in a drive</source>
        <translation>schreibt die DVD auf eine Disc im Laufwerk</translation>
    </message>
    <message>
        <source>erases rewritable DVDs</source>
        <translation>löscht wiederbeschreibbare DVDs</translation>
    </message>
    <message>
        <source>A rewritable DVD that is not empty cannot be erased.</source>
        <translation>Eine nicht leere wiederbeschreibbare DVD lässt sich nicht löschen.</translation>
    </message>
    <message>
        <source>makes the image the Image Recorder records</source>
        <translation>erstellt das Abbild, das der Image Recorder speichert</translation>
    </message>
    <message>
        <source>The Image Recorder cannot record a DVD into a file; drives still work.</source>
        <translation>Der Image Recorder kann keine DVD in eine Datei schreiben; Laufwerke funktionieren weiterhin.</translation>
    </message>
    <message>
        <source>%1 is missing: it %2. Install the Debian package &quot;%3&quot;. %4</source>
        <translation>%1 fehlt: Das Programm %2. Installieren Sie das Debian-Paket „%3“. %4</translation>
    </message>
    <message>
        <source>Some programs the burner needs are not installed.</source>
        <translation>Einige Programme, die der Brenner braucht, sind nicht installiert.</translation>
    </message>
    <message>
        <source>There is not enough free space for Output Folder.

Required space on dirive %1 is %2 MB.
Free space on drive %1 is %3 MB.

Please change Output Folder.</source>
        <translation>Für den Ausgabeordner ist nicht genug Platz frei.

Benötigt auf Laufwerk %1: %2 MB.
Frei auf Laufwerk %1: %3 MB.

Bitte wählen Sie einen anderen Ausgabeordner.</translation>
    </message>
    <message>
        <source>There is not enough free space on driver %1.

Required space on dirive %1 is %2 MB.
Free space on drive %1 is %3 MB.

Please change Output Folder or Temp Folder.</source>
        <translation>Auf Laufwerk %1 ist nicht genug Platz frei.

Benötigt auf Laufwerk %1: %2 MB.
Frei auf Laufwerk %1: %3 MB.

Bitte wählen Sie einen anderen Ausgabe- oder temporären Ordner.</translation>
    </message>
    <message>
        <source>There is not enough free space for Temp Folder.

Required space on dirive %1 is %2 MB.
Free space on drive %1 is %3 MB.

Please change Temp Folder.</source>
        <translation>Für den temporären Ordner ist nicht genug Platz frei.

Benötigt auf Laufwerk %1: %2 MB.
Frei auf Laufwerk %1: %3 MB.

Bitte wählen Sie einen anderen temporären Ordner.</translation>
    </message>
    <message>
        <source>The Disc Label is too long for a folder name: it has %1 bytes, and at most %2 fit.

Please edit it again.</source>
        <translation>Der Disc-Name ist als Ordnername zu lang: Er hat %1 Byte, erlaubt sind höchstens %2.

Bitte kürzen Sie ihn.</translation>
    </message>
    <message>
        <source>The path &quot;%1&quot; is too long: it has %2 bytes, and at most %3 fit.</source>
        <translation>Der Pfad „%1“ ist zu lang: Er hat %2 Byte, erlaubt sind höchstens %3.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; holds a line break, which the settings file cannot keep.

%2</source>
        <translation>Der Ordner „%1“ enthält einen Zeilenumbruch, den die Einstellungsdatei nicht speichern kann.

%2</translation>
    </message>
    <message>
        <source>Please shorten the Disc Label or choose an output folder with a shorter path.</source>
        <translation>Bitte kürzen Sie den Disc-Namen oder wählen Sie einen Ausgabeordner mit kürzerem Pfad.</translation>
    </message>
    <message>
        <source>Please choose another Temp Folder.</source>
        <translation>Bitte wählen Sie einen anderen temporären Ordner.</translation>
    </message>
    <message>
        <source>Please move the file into a folder with a shorter path.</source>
        <translation>Bitte verschieben Sie die Datei in einen Ordner mit kürzerem Pfad.</translation>
    </message>
    <message>
        <source>The work folder cannot be made in &quot;%1&quot;: %2

Please choose another Temp Folder.</source>
        <translation>Der Arbeitsordner lässt sich in „%1“ nicht anlegen: %2

Bitte wählen Sie einen anderen temporären Ordner.</translation>
    </message>
    <message>
        <source>The earlier DVD output folder &quot;%1&quot; cannot be moved to the trash, so it is left as it is.

%2

Please remove it yourself, or change the Disc Label or the output directory.</source>
        <translation>Der frühere DVD-Ausgabeordner „%1“ lässt sich nicht in den Papierkorb verschieben und bleibt daher unverändert.

%2

Bitte entfernen Sie ihn selbst oder ändern Sie den Disc-Namen oder den Ausgabeordner.</translation>
    </message>
    <message>
        <source>%1 is a link to a file outside the job folder; the image would replace that file.

Please remove the link or edit the Disc Label.</source>
        <translation>%1 ist ein Link auf eine Datei außerhalb des Auftragsordners; das Abbild würde diese Datei ersetzen.

Bitte entfernen Sie den Link oder ändern Sie den Disc-Namen.</translation>
    </message>
    <message>
        <source>The file is %1 video, but the list holds %2 files; one DVD takes one TV system.</source>
        <translation>Die Datei ist ein %1-Video, die Liste enthält aber %2-Dateien; eine DVD hat nur eine Fernsehnorm.</translation>
    </message>
    <message>
        <source>The file is %1 video, but the list holds %2 files; one DVD takes one display aspect.</source>
        <translation>Die Datei ist ein %1-Video, die Liste enthält aber %2-Dateien; eine DVD hat nur ein Seitenverhältnis.</translation>
    </message>
    <message>
        <source>The file&apos;s audio stream %1 is %2, but the list&apos;s files have %3 there; every file of a DVD needs the same audio streams.</source>
        <translation>Tonspur %1 der Datei ist %2, die Dateien der Liste haben dort aber %3; alle Dateien einer DVD brauchen dieselben Tonspuren.</translation>
    </message>
    <message>
        <source>The files in the list are %1 video; the disc cannot be %2.</source>
        <translation>Die Dateien der Liste sind %1-Videos; die Disc kann nicht %2 sein.</translation>
    </message>
    <message>
        <source>error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>MPEG files(*.mpeg,*.mpg)|*.mpeg;*.mpg;||</source>
        <translation>MPEG-Dateien (*.mpeg, *.mpg)|*.mpeg;*.mpg;||</translation>
    </message>
    <message>
        <source>No disc in the writer. Please insert a writable dvd disc into the driver.</source>
        <translation>Im Brenner liegt keine Disc. Bitte legen Sie eine beschreibbare DVD ein.</translation>
    </message>
    <message>
        <source>The inserted disc is not a writable dvd disc. Please insert a writable dvd disc into the driver.</source>
        <translation>Die eingelegte Disc ist keine beschreibbare DVD. Bitte legen Sie eine beschreibbare DVD ein.</translation>
    </message>
    <message>
        <source>The disc in the writer cannot be checked: %1</source>
        <translation>Die Disc im Brenner lässt sich nicht prüfen: %1</translation>
    </message>
    <message>
        <source>The inserted disc is not a empty dvd disc. Please insert a blank disc into the driver.</source>
        <translation>Die eingelegte DVD ist nicht leer. Bitte legen Sie einen Rohling ein.</translation>
    </message>
    <message>
        <source>Burner Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>a VCD</source>
        <translation>eine VCD</translation>
    </message>
    <message>
        <source>an SVCD</source>
        <translation>eine SVCD</translation>
    </message>
    <message>
        <source>a DVD</source>
        <translation>eine DVD</translation>
    </message>
    <message>
        <source> (measured; the header says variable)</source>
        <translation> (gemessen; laut Kopf variabel)</translation>
    </message>
    <message>
        <source>an undefined frame rate</source>
        <translation>einer undefinierten Bildrate</translation>
    </message>
    <message>
        <source>%1 frames/s</source>
        <translation>%1 Bilder/s</translation>
    </message>
    <message>
        <source>352x240 at 29.97 or 23.976 frames/s, or 352x288 at 25</source>
        <translation>352x240 bei 29.97 oder 23.976 Bilder/s oder 352x288 bei 25</translation>
    </message>
    <message>
        <source>480x480 at 29.97 frames/s, or 480x576 at 25</source>
        <translation>480x480 bei 29.97 Bilder/s oder 480x576 bei 25</translation>
    </message>
    <message>
        <source>720, 704 or 352 by 480 at 29.97 frames/s or by 576 at 25, or 352x240 at 29.97 or 352x288 at 25</source>
        <translation>720, 704 oder 352 mal 480 bei 29.97 Bilder/s oder mal 576 bei 25, oder 352x240 bei 29.97 oder 352x288 bei 25</translation>
    </message>
    <message>
        <source>The file has no audio stream.</source>
        <translation>Die Datei hat keine Tonspur.</translation>
    </message>
    <message>
        <source>The file has %1 audio streams, but %2 takes at most %3.</source>
        <translation>Die Datei hat %1 Tonspuren, aber %2 fasst höchstens %3.</translation>
    </message>
    <message>
        <source>The audio stream %1 is %2, but %3 needs MPEG-1 Layer II, AC-3 or LPCM audio.</source>
        <translation>Die Tonspur %1 ist %2, aber %3 braucht Ton in MPEG-1 Layer II, AC-3 oder LPCM.</translation>
    </message>
    <message>
        <source>The audio stream %1 is %2, but %3 needs MPEG-1 Layer II audio.</source>
        <translation>Die Tonspur %1 ist %2, aber %3 braucht Ton in MPEG-1 Layer II.</translation>
    </message>
    <message>
        <source>The audio stream %1 has no readable frame header.</source>
        <translation>Die Tonspur %1 hat keinen lesbaren Frame-Kopf.</translation>
    </message>
    <message>
        <source>The audio stream %1 is sampled at %2 kHz, but %3 needs %4 kHz.</source>
        <translation>Die Tonspur %1 ist mit %2 kHz abgetastet, aber %3 braucht %4 kHz.</translation>
    </message>
    <message>
        <source>The video starts in the middle of a stream: its first picture comes before any sequence header.</source>
        <translation>Das Video beginnt mitten in einem Datenstrom: Sein erstes Bild steht vor jedem Sequenzkopf.</translation>
    </message>
    <message>
        <source>The video&apos;s sequence header gives %1 with pulldown flags, but a DVD needs such film marked as 29.97 frames/s.</source>
        <translation>Der Sequenzkopf des Videos nennt %1 mit Pulldown-Flags, aber eine DVD braucht solchen Film als 29.97 Bilder/s gekennzeichnet.</translation>
    </message>
    <message>
        <source>The video runs at %1 without pulldown flags, but a DVD needs 25 or 29.97 frames/s (film only with 3:2 pulldown flags).</source>
        <translation>Das Video läuft mit %1 ohne Pulldown-Flags, aber eine DVD braucht 25 oder 29.97 Bilder/s (Film nur mit 3:2-Pulldown-Flags).</translation>
    </message>
    <message>
        <source>The video is MPEG-1 at %1x%2 and %3, but a DVD takes MPEG-1 video only at 352x240 and 29.97 frames/s or 352x288 and 25.</source>
        <translation>Das Video ist MPEG-1 mit %1x%2 und %3, aber eine DVD nimmt MPEG-1-Video nur mit 352x240 und 29.97 Bilder/s oder 352x288 und 25.</translation>
    </message>
    <message>
        <source>The MPEG-1 video bit rate is %1 bit/s%2, but a DVD takes MPEG-1 video of at most %3 bit/s.</source>
        <translation>Die Bitrate des MPEG-1-Videos beträgt %1 bit/s%2, aber eine DVD nimmt MPEG-1-Video mit höchstens %3 bit/s.</translation>
    </message>
    <message>
        <source>The video&apos;s display aspect is 2.21:1, but a DVD shows 4:3 or 16:9.</source>
        <translation>Das Seitenverhältnis des Videos ist 2.21:1, aber eine DVD zeigt 4:3 oder 16:9.</translation>
    </message>
    <message>
        <source>The video&apos;s aspect code %1 is not defined, but a DVD needs 4:3 or 16:9.</source>
        <translation>Der Seitenverhältnis-Code %1 des Videos ist nicht definiert, aber eine DVD braucht 4:3 oder 16:9.</translation>
    </message>
    <message>
        <source>The file mixes MPEG-1 and MPEG-2 packs.</source>
        <translation>Die Datei mischt MPEG-1- und MPEG-2-Packs.</translation>
    </message>
    <message>
        <source>The pack at byte %1 is %2 bytes long, larger than the %3 bytes one sector of %4 holds.</source>
        <translation>Das Pack bei Byte %1 ist %2 Byte lang, aber %4 fasst nur %3 Byte pro Sektor.</translation>
    </message>
    <message>
        <source>The file has no video stream.</source>
        <translation>Die Datei hat keine Videospur.</translation>
    </message>
    <message>
        <source>The file has %1 video streams, but %2 takes one.</source>
        <translation>Die Datei hat %1 Videospuren, aber %2 nimmt nur eine.</translation>
    </message>
    <message>
        <source>The file is an MPEG-%1 program stream, but %2 needs MPEG-%3.</source>
        <translation>Die Datei ist ein MPEG-%1-Programmstrom, aber %2 braucht MPEG-%3.</translation>
    </message>
    <message>
        <source>The video is MPEG-%1, but %2 needs MPEG-%3 video.</source>
        <translation>Das Video ist MPEG-%1, aber %2 braucht MPEG-%3-Video.</translation>
    </message>
    <message>
        <source>The picture is %1x%2 at %3, but %4 needs %5.</source>
        <translation>Das Bild hat %1x%2 bei %3, aber %4 braucht %5.</translation>
    </message>
    <message>
        <source>The video bit rate is %1 bit/s%2, but %3 allows at most %4 bit/s.</source>
        <translation>Die Videobitrate beträgt %1 bit/s%2, aber %3 erlaubt höchstens %4 bit/s.</translation>
    </message>
    <message>
        <source>The file carries subtitles on channel %1, but an SVCD has channels 0 to %2.</source>
        <translation>Die Datei enthält Untertitel auf Kanal %1, aber eine SVCD hat nur die Kanäle 0 bis %2.</translation>
    </message>
    <message>
        <source>The file carries a private stream (such as subtitles), which a VCD cannot hold.</source>
        <translation>Die Datei enthält einen privaten Datenstrom (etwa Untertitel), den eine VCD nicht aufnehmen kann.</translation>
    </message>
    <message>
        <source>%1 audio stream</source>
        <translation>%1 Tonspur</translation>
    </message>
    <message>
        <source>%1 audio streams</source>
        <translation>%1 Tonspuren</translation>
    </message>
    <message>
        <source>The file has %1, but the list&apos;s files have %2; every file of a DVD needs the same audio streams.</source>
        <translation>Die Datei hat %1, die Dateien der Liste haben aber %2; alle Dateien einer DVD brauchen dieselben Tonspuren.</translation>
    </message>
</context>
<context>
    <name>QtBurnerProcess</name>
    <message>
        <source>A burner is still running.</source>
        <translation>Es läuft bereits ein Brenner.</translation>
    </message>
</context>
<context>
    <name>Skin</name>
    <message>
        <source>DVD-Video</source>
        <translation>DVD-Video</translation>
    </message>
    <message>
        <source>VideoCD</source>
        <translation>VideoCD</translation>
    </message>
    <message>
        <source>Super VCD</source>
        <translation>Super VCD</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>Website</translation>
    </message>
</context>
</TS>

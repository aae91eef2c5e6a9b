<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CBurnerDlg</name>
    <message>
        <source>Add Files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Add MPEG files to list.</source>
        <translation>Ajouter des fichiers MPEG à la liste.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Remove the selected mpeg file from list.</source>
        <translation>Retirer de la liste le fichier MPEG sélectionné.</translation>
    </message>
    <message>
        <source>Burn</source>
        <translation>Graver</translation>
    </message>
    <message>
        <source>Start Burning...</source>
        <translation>Lancer la gravure...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Site web</translation>
    </message>
    <message>
        <source>Visit our homepage.</source>
        <translation>Visiter notre site web.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Help Content</source>
        <translation>Sommaire de l&apos;aide</translation>
    </message>
    <message>
        <source>Toolkit</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Utilities</source>
        <translation>Utilitaires</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Remove the selected file from list.</source>
        <translation>Retirer de la liste le fichier sélectionné.</translation>
    </message>
    <message>
        <source>Remove all files from list.</source>
        <translation>Vider la liste.</translation>
    </message>
    <message>
        <source>Play the selected file.</source>
        <translation>Lire le fichier sélectionné.</translation>
    </message>
    <message>
        <source>Make the selected mpeg file up. </source>
        <translation>Monter le fichier MPEG sélectionné.</translation>
    </message>
    <message>
        <source>Make the selected mpeg file down.</source>
        <translation>Descendre le fichier MPEG sélectionné.</translation>
    </message>
    <message>
        <source>&amp;Add Files</source>
        <translation>&amp;Ajouter des fichiers</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Retirer</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Tout retirer</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Lire</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>&amp;Monter</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>&amp;Descendre</translation>
    </message>
</context>
<context>
    <name>CFileDialogEx</name>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Special File</source>
        <translation>Fichier spécial</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>Fichier %1</translation>
    </message>
</context>
<context>
    <name>CLauncherAboutDlg</name>
    <message>
        <source>About Pellam</source>
        <translation>À propos de Pellam</translation>
    </message>
</context>
<context>
    <name>CLauncherDlg</name>
    <message>
        <source>&amp;About MainApp...</source>
        <translation>&amp;À propos de Pellam...</translation>
    </message>
</context>
<context>
    <name>CStartBurningDlg</name>
    <message>
        <source>Start Burning</source>
        <translation>Lancer la gravure</translation>
    </message>
    <message>
        <source>Select output folder</source>
        <translation>Choisir le dossier de sortie</translation>
    </message>
    <message>
        <source>Output Folder :</source>
        <translation>Dossier de sortie :</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Temp Folder :</source>
        <translation>Dossier temporaire :</translation>
    </message>
    <message>
        <source>TV Type :</source>
        <translation>Norme TV :</translation>
    </message>
    <message>
        <source>Aspect Ratio :</source>
        <translation>Format d&apos;image :</translation>
    </message>
    <message>
        <source>4:3   (Standard TV)</source>
        <translation>4:3 (téléviseur classique)</translation>
    </message>
    <message>
        <source>16:9 (Wide Screen TV)</source>
        <translation>16:9 (téléviseur panoramique)</translation>
    </message>
    <message>
        <source>Letter Box :</source>
        <translation>Bandes noires :</translation>
    </message>
    <message>
        <source>Auto add letter box</source>
        <translation>Ajouter automatiquement</translation>
    </message>
    <message>
        <source>Add letter box to keep original image scale</source>
        <translation>Ajoute des bandes noires pour garder les proportions d&apos;origine</translation>
    </message>
    <message>
        <source>Select Driver :</source>
        <translation>Graveur :</translation>
    </message>
    <message>
        <source>Disc Label :</source>
        <translation>Nom du disque :</translation>
    </message>
    <message>
        <source>Burner Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Write Speed :</source>
        <translation>Vitesse d&apos;écriture :</translation>
    </message>
    <message>
        <source>The CD driver: some writers refuse the raw one at lead-in.</source>
        <translation>Le pilote CD : certains graveurs refusent le mode brut au début de la gravure.</translation>
    </message>
    <message>
        <source>Simulate (write nothing)</source>
        <translation>Simuler (rien n&apos;est écrit)</translation>
    </message>
    <message>
        <source>Eject after the burn</source>
        <translation>Éjecter après la gravure</translation>
    </message>
    <message>
        <source>Verify after the burn</source>
        <translation>Vérifier après la gravure</translation>
    </message>
    <message>
        <source>Options :</source>
        <translation>Options :</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Burn</source>
        <translation>Graver</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
</context>
<context>
    <name>Pellam</name>
    <message>
        <source>Can&apos;t start the burner:
%1
%2</source>
        <translation>Impossible de lancer le graveur :
%1
%2</translation>
    </message>
    <message>
        <source>Unable to open the help:
%1
%2</source>
        <translation>Impossible d&apos;ouvrir l&apos;aide :
%1
%2</translation>
    </message>
    <message>
        <source>Pellam</source>
        <translation>Pellam</translation>
    </message>
    <message>
        <source>Add MPEG files</source>
        <translation>Ajouter des fichiers MPEG</translation>
    </message>
    <message>
        <source>Add MPEG-2 files</source>
        <translation>Ajouter des fichiers MPEG-2</translation>
    </message>
    <message>
        <source>Scanning Mpeg File...</source>
        <translation>Analyse du fichier MPEG...</translation>
    </message>
    <message>
        <source>It will take a few minutes for large file, Please wait....</source>
        <translation>Pour un gros fichier, cela peut prendre quelques minutes. Veuillez patienter...</translation>
    </message>
    <message>
        <source>Loading mpeg files</source>
        <translation>Chargement des fichiers MPEG</translation>
    </message>
    <message>
        <source>The file&apos;s path is too long to be checked.</source>
        <translation>Le chemin du fichier est trop long pour permettre sa vérification.</translation>
    </message>
    <message>
        <source>Failed to erase the disc.</source>
        <translation>Impossible d&apos;effacer le disque.</translation>
    </message>
    <message>
        <source>Finalize the driver...</source>
        <translation>Finalisation du disque...</translation>
    </message>
    <message>
        <source>Fail to create image.</source>
        <translation>Impossible de créer l&apos;image.</translation>
    </message>
    <message>
        <source>Prepare to create DVD Image.</source>
        <translation>Préparation de l&apos;image DVD.</translation>
    </message>
    <message>
        <source>Create DVD image done</source>
        <translation>Image DVD créée</translation>
    </message>
    <message>
        <source>Failed to create DVD image</source>
        <translation>Impossible de créer l&apos;image DVD</translation>
    </message>
    <message>
        <source>Mutliplexing ...</source>
        <translation>Multiplexage...</translation>
    </message>
    <message>
        <source>Failed to Multiplex</source>
        <translation>Échec du multiplexage</translation>
    </message>
    <message>
        <source>Failed to demultiplex mpeg file.</source>
        <translation>Impossible de démultiplexer le fichier MPEG.</translation>
    </message>
    <message>
        <source>Erasing the disc...</source>
        <translation>Effacement du disque...</translation>
    </message>
    <message>
        <source>Burning... %1%</source>
        <translation>Gravure... %1 %</translation>
    </message>
    <message>
        <source>Burn the disc successfully.</source>
        <translation>Le disque a bien été gravé.</translation>
    </message>
    <message>
        <source>Click &quot;Start&quot; to burn a copy; Click &quot;Cancel&quot; to return.</source>
        <translation>Cliquez sur « Démarrer » pour graver une copie ou sur « Annuler » pour revenir.</translation>
    </message>
    <message>
        <source>Click &quot;Burn&quot; to burn a copy; Click &quot;Cancel&quot; to return.</source>
        <translation>Cliquez sur « Graver » pour graver une copie ou sur « Annuler » pour revenir.</translation>
    </message>
    <message>
        <source>Click &quot;Finish&quot; to close the program.</source>
        <translation>Cliquez sur « Terminer » pour fermer le programme.</translation>
    </message>
    <message>
        <source>Click &quot;Burn&quot; to burn another copy; Click &quot;Finish&quot; to close the program.</source>
        <translation>Cliquez sur « Graver » pour une copie de plus ou sur « Terminer » pour fermer le programme.</translation>
    </message>
    <message>
        <source>Would you really like to abort the burn
process?

Info:Interrupting burning may make your
disc unreadable!</source>
        <translation>Voulez-vous vraiment interrompre
la gravure ?

Attention : une gravure interrompue peut rendre
le disque illisible !</translation>
    </message>
    <message>
        <source>It is creating the cue image.
Would you really like to abort the process?</source>
        <translation>L&apos;image CD est en cours de création.
Voulez-vous vraiment interrompre l&apos;opération ?</translation>
    </message>
    <message>
        <source>The disc is being finalized and cannot be stopped now:
a half-finalized disc is unusable.

The job ends by itself when the writer has finished.</source>
        <translation>Le disque est en cours de finalisation et ne peut pas être arrêté maintenant :
un disque à moitié finalisé est inutilisable.

La tâche se terminera d&apos;elle-même quand le graveur aura fini.</translation>
    </message>
    <message>
        <source>Can&apos;t find writer with burning capabilities.</source>
        <translation>Aucun lecteur capable de graver n&apos;a été trouvé.</translation>
    </message>
    <message>
        <source>No disc in the writer.
Please insert a blank disc into the writer.</source>
        <translation>Le graveur ne contient aucun disque.
Veuillez y insérer un disque vierge.</translation>
    </message>
    <message>
        <source>Please insert a blank CD disc into the writer.</source>
        <translation>Veuillez insérer un CD vierge dans le graveur.</translation>
    </message>
    <message>
        <source>The disc in the drive is not empty.
Writing to this disc will erase any existing data on it.
Do you want to proceed?</source>
        <translation>Le disque dans le lecteur n&apos;est pas vide.
L&apos;écriture effacera toutes les données qu&apos;il contient.
Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Please insert a blank writable disc into the writer.</source>
        <translation>Veuillez insérer un disque inscriptible vierge dans le graveur.</translation>
    </message>
    <message>
        <source> Disc Type: SVCD</source>
        <translation> Type de disque : SVCD</translation>
    </message>
    <message>
        <source> Disc Type: DVD</source>
        <translation> Type de disque : DVD</translation>
    </message>
    <message>
        <source> Disc Type: VCD</source>
        <translation> Type de disque : VCD</translation>
    </message>
    <message>
        <source> Please add SVCD compatible MPEG-2 files ... </source>
        <translation> Ajoutez des fichiers MPEG-2 compatibles SVCD... </translation>
    </message>
    <message>
        <source> Please add DVD compatible MPEG-2 files ... </source>
        <translation> Ajoutez des fichiers MPEG-2 compatibles DVD... </translation>
    </message>
    <message>
        <source> Please add VCD compatible MPEG-1 files ...</source>
        <translation> Ajoutez des fichiers MPEG-1 compatibles VCD...</translation>
    </message>
    <message>
        <source>Plase add a mpeg file at least!</source>
        <translation>Ajoutez au moins un fichier MPEG !</translation>
    </message>
    <message>
        <source>Do you want to remove all files from list?</source>
        <translation>Voulez-vous retirer tous les fichiers de la liste ?</translation>
    </message>
    <message>
        <source>The total size is larger than 700MB.
It is possible the target file size is too large to fit on one CD disc.

Do you want to continue?</source>
        <translation>La taille totale dépasse 700 Mo.
Les fichiers risquent de ne pas tenir sur un seul CD.

Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>The total size is larger than 4300MB.
It is possible the target file size is too large to fit on one DVD disc.

Do you want to continue?</source>
        <translation>La taille totale dépasse 4300 Mo.
Les fichiers risquent de ne pas tenir sur un seul DVD.

Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>The MPEG files are still being checked.
Please click Burn again when the check has finished.</source>
        <translation>Les fichiers MPEG sont encore en cours de vérification.
Cliquez de nouveau sur « Graver » une fois la vérification terminée.</translation>
    </message>
    <message>
        <source>Fail to read register!  </source>
        <translation>Impossible de lire le registre !</translation>
    </message>
    <message>
        <source>Orvanta MPEG to SVCD Burner </source>
        <translation>Graveur MPEG vers SVCD Orvanta </translation>
    </message>
    <message>
        <source>Orvanta MPEG to VCD Burner </source>
        <translation>Graveur MPEG vers VCD Orvanta </translation>
    </message>
    <message>
        <source>This program needs directX 8.0 or greater to run!   </source>
        <translation>Ce programme nécessite DirectX 8.0 ou une version plus récente !</translation>
    </message>
    <message>
        <source>Can&apos;t load mplex DLL!</source>
        <translation>Impossible de charger la bibliothèque mplex !</translation>
    </message>
    <message>
        <source>Load mplex DLL error!</source>
        <translation>Erreur au chargement de la bibliothèque mplex !</translation>
    </message>
    <message>
        <source>Demultiplexing  %1%</source>
        <translation>Démultiplexage  %1 %</translation>
    </message>
    <message>
        <source>Building VOB files... %1%</source>
        <translation>Création des fichiers VOB... %1 %</translation>
    </message>
    <message>
        <source>Creating DVD image...  %1%</source>
        <translation>Création de l&apos;image DVD...  %1 %</translation>
    </message>
    <message>
        <source>Multiplexing %1% </source>
        <translation>Multiplexage %1 % </translation>
    </message>
    <message>
        <source>It is demultiplexing the video and audio stream.
Would you really like to abort the process?</source>
        <translation>Les flux vidéo et audio sont en cours de séparation.
Voulez-vous vraiment interrompre l&apos;opération ?</translation>
    </message>
    <message>
        <source>It is multiplexing the video and audio stream.
Would you really like to abort the process?</source>
        <translation>Les flux vidéo et audio sont en cours de multiplexage.
Voulez-vous vraiment interrompre l&apos;opération ?</translation>
    </message>
    <message>
        <source>It is creating the DVD image.
Would you really like to abort the process?</source>
        <translation>L&apos;image DVD est en cours de création.
Voulez-vous vraiment interrompre l&apos;opération ?</translation>
    </message>
    <message>
        <source>The file: %1
 is not a %2 compatible mpeg file,Can&apos;t burn it directly to video disc.</source>
        <translation>Le fichier %1
n&apos;est pas un fichier MPEG compatible %2 et ne peut pas être gravé tel quel sur un disque vidéo.</translation>
    </message>
    <message>
        <source>You need to convert it to %1 format use the our Orvanta Video Converter or other video conerting tools.</source>
        <translation>Convertissez-le au format %1 avec Orvanta Video Converter ou un autre outil de conversion vidéo.</translation>
    </message>
    <message>
        <source>Invalid MPEG file</source>
        <translation>Fichier MPEG inadapté</translation>
    </message>
    <message>
        <source>The Disc Label included following invalid character:
 / , \ , : , * , ? , &quot; , &lt; , &gt; , |  

Please edit it again.</source>
        <translation>Le nom du disque contient un de ces caractères interdits :
 / , \ , : , * , ? , &quot; , &lt; , &gt; , |  

Veuillez le modifier.</translation>
    </message>
    <message>
        <source>Create output directory failed!
Please change the output directory with clicking Select button! </source>
        <translation>Impossible de créer le dossier de sortie !
Choisissez-en un autre avec le bouton « Choisir ».</translation>
    </message>
    <message>
        <source>The Disc Label is empty.

Please edit it again.</source>
        <translation>Le nom du disque est vide.

Veuillez en saisir un.</translation>
    </message>
    <message>
        <source>The Disc Label cannot be &quot;.&quot; or &quot;..&quot;, which name no folder of their own.

Please edit it again.</source>
        <translation>Le nom du disque ne peut pas être « . » ni « .. », qui ne désignent aucun dossier à part entière.

Veuillez le modifier.</translation>
    </message>
    <message>
        <source>Please choose another output folder.</source>
        <translation>Veuillez choisir un autre dossier de sortie.</translation>
    </message>
    <message>
        <source> MPEG Files</source>
        <translation> Fichiers MPEG</translation>
    </message>
    <message>
        <source> Size(MB)</source>
        <translation> Taille (Mo)</translation>
    </message>
    <message>
        <source> Solution</source>
        <translation> Résolution</translation>
    </message>
    <message>
        <source> Framerate</source>
        <translation> Fréquence d&apos;images</translation>
    </message>
    <message>
        <source> Duration</source>
        <translation> Durée</translation>
    </message>
    <message>
        <source> Bitrate</source>
        <translation> Débit</translation>
    </message>
    <message>
        <source> %1 file(s), Size: %2MB</source>
        <translation> %1 fichier(s), taille : %2 Mo</translation>
    </message>
    <message>
        <source> 0 file(s), Size: 0.0MB</source>
        <translation> 0 fichier(s), taille : 0.0 Mo</translation>
    </message>
    <message>
        <source>Make XML...</source>
        <translation>Création du fichier XML...</translation>
    </message>
    <message>
        <source>Failed to make XML file.</source>
        <translation>Impossible de créer le fichier XML.</translation>
    </message>
    <message>
        <source>The VideoCD XML doesn&apos;t exist.</source>
        <translation>Le fichier XML VideoCD n&apos;existe pas.</translation>
    </message>
    <message>
        <source>Erasing the disc....</source>
        <translation>Effacement du disque...</translation>
    </message>
    <message>
        <source>Erase done</source>
        <translation>Disque effacé</translation>
    </message>
    <message>
        <source>Prepare...</source>
        <translation>Préparation...</translation>
    </message>
    <message>
        <source>Burning... 0%</source>
        <translation>Gravure... 0 %</translation>
    </message>
    <message>
        <source>Burning... %1% </source>
        <translation>Gravure... %1 % </translation>
    </message>
    <message>
        <source>Failed to burn the disc</source>
        <translation>Impossible de graver le disque</translation>
    </message>
    <message>
        <source>Elapsed Time : %1</source>
        <translation>Temps écoulé : %1</translation>
    </message>
    <message>
        <source>Drive&apos;s own</source>
        <translation>Celle du lecteur</translation>
    </message>
    <message>
        <source>This step cannot be stopped; the job stops at the next step that can.</source>
        <translation>Cette étape ne peut pas être arrêtée ; la tâche s&apos;arrêtera à la prochaine étape qui le permet.</translation>
    </message>
    <message>
        <source>The disc is being finalized and cannot be stopped now; the job ends normally.</source>
        <translation>Le disque est en cours de finalisation et ne peut pas être arrêté maintenant ; la tâche se termine normalement.</translation>
    </message>
    <message>
        <source>Please insert a blank writable disc into the driver.</source>
        <translation>Veuillez insérer un disque inscriptible vierge dans le lecteur.</translation>
    </message>
    <message>
        <source>The operating system is out
of memory or resources.</source>
        <translation>Le système manque
de mémoire ou de ressources.</translation>
    </message>
    <message>
        <source>The specified file was not found.</source>
        <translation>Le fichier indiqué est introuvable.</translation>
    </message>
    <message>
        <source>The specified path was not found.</source>
        <translation>Le chemin indiqué est introuvable.</translation>
    </message>
    <message>
        <source>The operating system denied
access to the specified file.</source>
        <translation>Le système a refusé l&apos;accès
au fichier indiqué.</translation>
    </message>
    <message>
        <source>There was not enough memory to complete the operation.</source>
        <translation>La mémoire ne suffit pas pour terminer l&apos;opération.</translation>
    </message>
    <message>
        <source>The .EXE file is invalid
(non-Win32 .EXE or error in .EXE image).</source>
        <translation>Le fichier .EXE n&apos;est pas valide
(pas un .EXE Win32 ou image .EXE erronée).</translation>
    </message>
    <message>
        <source>A sharing violation occurred. </source>
        <translation>Le fichier est utilisé par un autre programme.</translation>
    </message>
    <message>
        <source>The filename association is
incomplete or invalid.</source>
        <translation>L&apos;association de fichier est
incomplète ou non valide.</translation>
    </message>
    <message>
        <source>The DDE transaction could not
be completed because the request timed out.</source>
        <translation>La transaction DDE n&apos;a pas pu aboutir
car la demande a expiré.</translation>
    </message>
    <message>
        <source>The DDE transaction failed.</source>
        <translation>La transaction DDE a échoué.</translation>
    </message>
    <message>
        <source>The DDE transaction could not
be completed because other DDE transactions
were being processed.</source>
        <translation>La transaction DDE n&apos;a pas pu aboutir
car d&apos;autres transactions DDE
étaient en cours.</translation>
    </message>
    <message>
        <source>There is no application associated
with the given filename extension.</source>
        <translation>Aucune application n&apos;est associée
à cette extension de fichier.</translation>
    </message>
    <message>
        <source>The specified dynamic-link library was not found.</source>
        <translation>La bibliothèque indiquée est introuvable.</translation>
    </message>
    <message>
        <source>Unknown Error (%1) occurred.</source>
        <translation>Une erreur inconnue (%1) est survenue.</translation>
    </message>
    <message>
        <source>Unable to open hyperlink:
%1</source>
        <translation>Impossible d&apos;ouvrir le lien :
%1</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>&amp;About Vandrel...</source>
        <translation>&amp;À propos de Vandrel...</translation>
    </message>
    <message>
        <source>Visit Our Homepage</source>
        <translation>Visiter notre site web</translation>
    </message>
    <message>
        <source>Technical Support</source>
        <translation>Assistance technique</translation>
    </message>
    <message>
        <source>The list already holds %1 files, and an SVCD has tracks for at most %1 (tracks 2 to 99 of the CD).</source>
        <translation>La liste contient déjà %1 fichiers, et un SVCD compte au plus %1 pistes (pistes 2 à 99 du CD).</translation>
    </message>
    <message>
        <source>The list already holds %1 files, and a VCD has tracks for at most %1 (tracks 2 to 99 of the CD).</source>
        <translation>La liste contient déjà %1 fichiers, et un VCD compte au plus %1 pistes (pistes 2 à 99 du CD).</translation>
    </message>
    <message>
        <source>Burning a disc</source>
        <translation>Gravure d&apos;un disque en cours</translation>
    </message>
    <message>
        <source>Burn finished</source>
        <translation>Gravure terminée</translation>
    </message>
    <message>
        <source>Burn failed</source>
        <translation>Échec de la gravure</translation>
    </message>
    <message>
        <source>Discs cannot be written in a drive; the Image Recorder still records them into files.</source>
        <translation>Aucun disque ne peut être gravé dans un lecteur ; l&apos;Image Recorder les enregistre toujours dans des fichiers.</translation>
    </message>
    <message>
        <source>No DVD can be made without it.</source>
        <translation>Aucun DVD ne peut être créé sans lui.</translation>
    </message>
    <message>
        <source>writes the image to a CD in a drive and erases rewritable CDs</source>
        <translation>écrit l&apos;image sur un CD dans un lecteur et efface les CD réinscriptibles</translation>
    </message>
    <message>
        <source>multiplexes the video and audio of each file for the DVD</source>
        <translation>assemble la vidéo et l&apos;audio de chaque fichier pour le DVD</translation>
    </message>
    <message>
        <source>authors the DVD&apos;s VIDEO_TS folder</source>
        <translation>crée le dossier VIDEO_TS du DVD</translation>
    </message>
    <message>
        <source>tells what disc is in a drive</source>
        <translation>indique quel disque se trouve dans un lecteur</translation>
    </message>
    <message>
        <source>writes the DVD to a disc in a drive</source>
        <translation>écrit le DVD sur un disque dans un lecteur</translation>
    </message>
    <message>
        <source>erases rewritable DVDs</source>
        <translation>efface les DVD réinscriptibles</translation>
    </message>
    <message>
        <source>A rewritable DVD that is not empty cannot be erased.</source>
        <translation>Un DVD réinscriptible qui n&apos;est pas vide ne peut pas être effacé.</translation>
    </message>
    <message>
        <source>makes the image the Image Recorder records</source>
        <translation>crée l&apos;image que l&apos;Image Recorder enregistre</translation>
    </message>
    <message>
        <source>The Image Recorder cannot record a DVD into a file; drives still work.</source>
        <translation>L&apos;Image Recorder ne peut pas enregistrer de DVD dans un fichier ; les lecteurs fonctionnent toujours.</translation>
    </message>
    <message>
        <source>%1 is missing: it %2. Install the Debian package &quot;%3&quot;. %4</source>
        <translation>%1 est absent : ce programme %2. Installez le paquet Debian « %3 ». %4</translation>
    </message>
    <message>
        <source>Some programs the burner needs are not installed.</source>
        <translation>Certains programmes nécessaires au graveur ne sont pas installés.</translation>
    </message>
    <message>
        <source>There is not enough free space for Output Folder.

Required space on dirive %1 is %2 MB.
Free space on drive %1 is %3 MB.

Please change Output Folder.</source>
        <translation>L&apos;espace libre ne suffit pas pour le dossier de sortie.

Espace nécessaire sur %1 : %2 Mo.
Espace libre sur %1 : %3 Mo.

Veuillez changer de dossier de sortie.</translation>
    </message>
    <message>
        <source>There is not enough free space on driver %1.

Required space on dirive %1 is %2 MB.
Free space on drive %1 is %3 MB.

Please change Output Folder or Temp Folder.</source>
        <translation>L&apos;espace libre ne suffit pas sur %1.

Espace nécessaire sur %1 : %2 Mo.
Espace libre sur %1 : %3 Mo.

Veuillez changer de dossier de sortie ou de dossier temporaire.</translation>
    </message>
    <message>
        <source>There is not enough free space for Temp Folder.

Required space on dirive %1 is %2 MB.
Free space on drive %1 is %3 MB.

Please change Temp Folder.</source>
        <translation>L&apos;espace libre ne suffit pas pour le dossier temporaire.

Espace nécessaire sur %1 : %2 Mo.
Espace libre sur %1 : %3 Mo.

Veuillez changer de dossier temporaire.</translation>
    </message>
    <message>
        <source>The Disc Label is too long for a folder name: it has %1 bytes, and at most %2 fit.

Please edit it again.</source>
        <translation>Le nom du disque est trop long pour un nom de dossier : il fait %1 octets, %2 au plus sont possibles.

Veuillez le raccourcir.</translation>
    </message>
    <message>
        <source>The path &quot;%1&quot; is too long: it has %2 bytes, and at most %3 fit.</source>
        <translation>Le chemin « %1 » est trop long : il fait %2 octets, %3 au plus sont possibles.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; holds a line break, which the settings file cannot keep.

%2</source>
        <translation>Le dossier « %1 » contient un saut de ligne, que le fichier de réglages ne peut pas conserver.

%2</translation>
    </message>
    <message>
        <source>Please shorten the Disc Label or choose an output folder with a shorter path.</source>
        <translation>Veuillez raccourcir le nom du disque ou choisir un dossier de sortie au chemin plus court.</translation>
    </message>
    <message>
        <source>Please choose another Temp Folder.</source>
        <translation>Veuillez choisir un autre dossier temporaire.</translation>
    </message>
    <message>
        <source>Please move the file into a folder with a shorter path.</source>
        <translation>Veuillez déplacer le fichier dans un dossier au chemin plus court.</translation>
    </message>
    <message>
        <source>The work folder cannot be made in &quot;%1&quot;: %2

Please choose another Temp Folder.</source>
        <translation>Impossible de créer le dossier de travail dans « %1 » : %2

Veuillez choisir un autre dossier temporaire.</translation>
    </message>
    <message>
        <source>The earlier DVD output folder &quot;%1&quot; cannot be moved to the trash, so it is left as it is.

%2

Please remove it yourself, or change the Disc Label or the output directory.</source>
        <translation>L&apos;ancien dossier de sortie DVD « %1 » ne peut pas être mis à la corbeille ; il est donc laissé tel quel.

%2

Veuillez le supprimer vous-même, ou changer le nom du disque ou le dossier de sortie.</translation>
    </message>
    <message>
        <source>%1 is a link to a file outside the job folder; the image would replace that file.

Please remove the link or edit the Disc Label.</source>
        <translation>%1 est un lien vers un fichier hors du dossier de la tâche ; l&apos;image remplacerait ce fichier.

Veuillez supprimer le lien ou modifier le nom du disque.</translation>
    </message>
    <message>
        <source>The file is %1 video, but the list holds %2 files; one DVD takes one TV system.</source>
        <translation>Le fichier est une vidéo %1, mais la liste contient des fichiers %2 ; un DVD n&apos;a qu&apos;une norme TV.</translation>
    </message>
    <message>
        <source>The file is %1 video, but the list holds %2 files; one DVD takes one display aspect.</source>
        <translation>Le fichier est une vidéo %1, mais la liste contient des fichiers %2 ; un DVD n&apos;a qu&apos;un format d&apos;image.</translation>
    </message>
    <message>
        <source>The file&apos;s audio stream %1 is %2, but the list&apos;s files have %3 there; every file of a DVD needs the same audio streams.</source>
        <translation>La piste audio %1 du fichier est en %2, mais celle des fichiers de la liste est en %3 ; tous les fichiers d&apos;un DVD doivent avoir les mêmes pistes audio.</translation>
    </message>
    <message>
        <source>The files in the list are %1 video; the disc cannot be %2.</source>
        <translation>Les fichiers de la liste sont des vidéos %1 ; le disque ne peut pas être en %2.</translation>
    </message>
    <message>
        <source>error: %1</source>
        <translation>erreur : %1</translation>
    </message>
    <message>
        <source>MPEG files(*.mpeg,*.mpg)|*.mpeg;*.mpg;||</source>
        <translation>Fichiers MPEG (*.mpeg, *.mpg)|*.mpeg;*.mpg;||</translation>
    </message>
    <message>
        <source>No disc in the writer. Please insert a writable dvd disc into the driver.</source>
        <translation>Le graveur ne contient aucun disque. Veuillez insérer un DVD inscriptible.</translation>
    </message>
    <message>
        <source>The inserted disc is not a writable dvd disc. Please insert a writable dvd disc into the driver.</source>
        <translation>Le disque inséré n&apos;est pas un DVD inscriptible. Veuillez insérer un DVD inscriptible.</translation>
    </message>
    <message>
        <source>The disc in the writer cannot be checked: %1</source>
        <translation>Impossible de vérifier le disque dans le graveur : %1</translation>
    </message>
    <message>
        <source>The inserted disc is not a empty dvd disc. Please insert a blank disc into the driver.</source>
        <translation>Le DVD inséré n&apos;est pas vide. Veuillez insérer un disque vierge.</translation>
    </message>
    <message>
        <source>Burner Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>a VCD</source>
        <translation>un VCD</translation>
    </message>
    <message>
        <source>an SVCD</source>
        <translation>un SVCD</translation>
    </message>
    <message>
        <source>a DVD</source>
        <translation>un DVD</translation>
    </message>
    <message>
        <source> (measured; the header says variable)</source>
        <translation> (mesuré ; l&apos;en-tête indique variable)</translation>
    </message>
    <message>
        <source>an undefined frame rate</source>
        <translation>une fréquence d&apos;images indéfinie</translation>
    </message>
    <message>
        <source>%1 frames/s</source>
        <translation>%1 images/s</translation>
    </message>
    <message>
        <source>352x240 at 29.97 or 23.976 frames/s, or 352x288 at 25</source>
        <translation>352x240 à 29.97 ou 23.976 images/s, ou 352x288 à 25</translation>
    </message>
    <message>
        <source>480x480 at 29.97 frames/s, or 480x576 at 25</source>
        <translation>480x480 à 29.97 images/s, ou 480x576 à 25</translation>
    </message>
    <message>
        <source>720, 704 or 352 by 480 at 29.97 frames/s or by 576 at 25, or 352x240 at 29.97 or 352x288 at 25</source>
        <translation>720, 704 ou 352 sur 480 à 29.97 images/s ou sur 576 à 25, ou 352x240 à 29.97 ou 352x288 à 25</translation>
    </message>
    <message>
        <source>The file has no audio stream.</source>
        <translation>Le fichier n&apos;a aucune piste audio.</translation>
    </message>
    <message>
        <source>The file has %1 audio streams, but %2 takes at most %3.</source>
        <translation>Le fichier a %1 pistes audio, mais %2 en accepte au plus %3.</translation>
    </message>
    <message>
        <source>The audio stream %1 is %2, but %3 needs MPEG-1 Layer II, AC-3 or LPCM audio.</source>
        <translation>La piste audio %1 est en %2, mais %3 exige de l&apos;audio MPEG-1 Layer II, AC-3 ou LPCM.</translation>
    </message>
    <message>
        <source>The audio stream %1 is %2, but %3 needs MPEG-1 Layer II audio.</source>
        <translation>La piste audio %1 est en %2, mais %3 exige de l&apos;audio MPEG-1 Layer II.</translation>
    </message>
    <message>
        <source>The audio stream %1 has no readable frame header.</source>
        <translation>La piste audio %1 n&apos;a pas d&apos;en-tête de trame lisible.</translation>
    </message>
    <message>
        <source>The audio stream %1 is sampled at %2 kHz, but %3 needs %4 kHz.</source>
        <translation>La piste audio %1 est échantillonnée à %2 kHz, mais %3 exige %4 kHz.</translation>
    </message>
    <message>
        <source>The video starts in the middle of a stream: its first picture comes before any sequence header.</source>
        <translation>La vidéo commence au milieu d&apos;un flux : sa première image précède tout en-tête de séquence.</translation>
    </message>
    <message>
        <source>The video&apos;s sequence header gives %1 with pulldown flags, but a DVD needs such film marked as 29.97 frames/s.</source>
        <translation>L&apos;en-tête de séquence de la vidéo indique %1 avec des drapeaux de pulldown, mais un DVD exige qu&apos;un tel film soit marqué à 29.97 images/s.</translation>
    </message>
    <message>
        <source>The video runs at %1 without pulldown flags, but a DVD needs 25 or 29.97 frames/s (film only with 3:2 pulldown flags).</source>
        <translation>La vidéo tourne à %1 sans drapeaux de pulldown, mais un DVD exige 25 ou 29.97 images/s (un film seulement avec des drapeaux de pulldown 3:2).</translation>
    </message>
    <message>
        <source>The video is MPEG-1 at %1x%2 and %3, but a DVD takes MPEG-1 video only at 352x240 and 29.97 frames/s or 352x288 and 25.</source>
        <translation>La vidéo est en MPEG-1 à %1x%2 et %3, mais un DVD n&apos;accepte la vidéo MPEG-1 qu&apos;à 352x240 et 29.97 images/s ou 352x288 et 25.</translation>
    </message>
    <message>
        <source>The MPEG-1 video bit rate is %1 bit/s%2, but a DVD takes MPEG-1 video of at most %3 bit/s.</source>
        <translation>Le débit de la vidéo MPEG-1 est de %1 bit/s%2, mais un DVD n&apos;accepte la vidéo MPEG-1 qu&apos;à %3 bit/s au plus.</translation>
    </message>
    <message>
        <source>The video&apos;s display aspect is 2.21:1, but a DVD shows 4:3 or 16:9.</source>
        <translation>Le format d&apos;affichage de la vidéo est 2.21:1, mais un DVD affiche du 4:3 ou du 16:9.</translation>
    </message>
    <message>
        <source>The video&apos;s aspect code %1 is not defined, but a DVD needs 4:3 or 16:9.</source>
        <translation>Le code de format %1 de la vidéo n&apos;est pas défini, mais un DVD exige du 4:3 ou du 16:9.</translation>
    </message>
    <message>
        <source>The file mixes MPEG-1 and MPEG-2 packs.</source>
        <translation>Le fichier mélange des paquets MPEG-1 et MPEG-2.</translation>
    </message>
    <message>
        <source>The pack at byte %1 is %2 bytes long, larger than the %3 bytes one sector of %4 holds.</source>
        <translation>Le paquet à l&apos;octet %1 fait %2 octets, plus que les %3 octets que contient un secteur d&apos;%4.</translation>
    </message>
    <message>
        <source>The file has no video stream.</source>
        <translation>Le fichier n&apos;a aucune piste vidéo.</translation>
    </message>
    <message>
        <source>The file has %1 video streams, but %2 takes one.</source>
        <translation>Le fichier a %1 pistes vidéo, mais %2 n&apos;en accepte qu&apos;une.</translation>
    </message>
    <message>
        <source>The file is an MPEG-%1 program stream, but %2 needs MPEG-%3.</source>
        <translation>Le fichier est un flux programme MPEG-%1, mais %2 exige du MPEG-%3.</translation>
    </message>
    <message>
        <source>The video is MPEG-%1, but %2 needs MPEG-%3 video.</source>
        <translation>La vidéo est en MPEG-%1, mais %2 exige de la vidéo MPEG-%3.</translation>
    </message>
    <message>
        <source>The picture is %1x%2 at %3, but %4 needs %5.</source>
        <translation>L&apos;image fait %1x%2 à %3, mais %4 exige %5.</translation>
    </message>
    <message>
        <source>The video bit rate is %1 bit/s%2, but %3 allows at most %4 bit/s.</source>
        <translation>Le débit vidéo est de %1 bit/s%2, mais %3 accepte au plus %4 bit/s.</translation>
    </message>
    <message>
        <source>The file carries subtitles on channel %1, but an SVCD has channels 0 to %2.</source>
        <translation>Le fichier contient des sous-titres sur le canal %1, mais un SVCD n&apos;a que les canaux 0 à %2.</translation>
    </message>
    <message>
        <source>The file carries a private stream (such as subtitles), which a VCD cannot hold.</source>
        <translation>Le fichier contient un flux privé (des sous-titres par exemple), qu&apos;un VCD ne peut pas contenir.</translation>
    </message>
    <message>
        <source>%1 audio stream</source>
        <translation>%1 piste audio</translation>
    </message>
    <message>
        <source>%1 audio streams</source>
        <translation>%1 pistes audio</translation>
    </message>
    <message>
        <source>The file has %1, but the list&apos;s files have %2; every file of a DVD needs the same audio streams.</source>
        <translation>Le fichier a %1, mais ceux de la liste ont %2 ; tous les fichiers d&apos;un DVD doivent avoir les mêmes pistes audio.</translation>
    </message>
</context>
<context>
    <name>QtBurnerProcess</name>
    <message>
        <source>A burner is still running.</source>
        <translation>Un graveur est déjà en cours.</translation>
    </message>
</context>
<context>
    <name>Skin</name>
    <message>
        <source>DVD-Video</source>
        <translation>DVD-Vidéo</translation>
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
        <translation>À propos</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>Site web</translation>
    </message>
</context>
</TS>

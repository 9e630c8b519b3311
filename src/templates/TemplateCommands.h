#pragma once
// What other windows call of the letter templates: the template window, and an outgoing letter
// made into a Word document with a template.

#include <QtGlobal>

class QWidget;

// The template window frm_D_Word (after its rights check), modal over `parent`: on a new
// template when `templateCode` is 0, otherwise on that template. True when something was saved.
bool openTemplateForm(qint64 templateCode, QWidget *parent);

// Makes the outgoing letter `outgoingLetterCode` into a new .docx with template `templateCode`,
// saved under a new name in the Letters folder, and opens it with the desktop's word processor.
// Every failure is told in Persian (a missing letter, template row or file, a file that is no
// Word document, no program to open the document: then where it was saved); bookmarks of the
// list that the file lacks are listed in one message after the document is made. The caller
// checks the report right. True when the document was made.
bool printLetterWithTemplate(qint64 outgoingLetterCode, qint64 templateCode, QWidget *parent);

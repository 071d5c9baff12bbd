#pragma once
// What frames each reading or detail-memory (MFD) download that a printer library writes to a
// file: the work files cleared before the library runs, the file it left signed in place (EAD),
// moved to its final name in the program folder, announced and shown with its program. And the
// names of the companion files the PAF-ECF identification report looks for.
//
// The callers (the reading dialog, the MFD mirror and MFD file dialogs) run, in this order:
// Apaga_Arquivos_MFD; the library call; Assina_Arquivo_MFD only when the library answered 1.
// They set TipoRelatorioFiscal (1 to 5), TipoLeituraMFD ("1" by date, "2" by COO) and
// OpcaoDataLeitura before.

#include <QDate>
#include <QString>
#include <QStringList>

namespace lumivo {

struct Contexto;

namespace PAF {

// The work files, in the order they are cleared: C:\Retorno.txt (through the Windows root), then
// EspelhodaMFD-PAF.txt, ArquivoMFD-PAF.txt, BemaMFD.log and BemaMFD2.log in the program folder.
QStringList arquivosTrabalhoMFD(const Contexto& ctx);

// Deletes each work file that exists; shows nothing. False when one of them could not be
// deleted (a caller may then refuse to run the library, since what it would find afterwards
// would not all come from this run).
bool Apaga_Arquivos_MFD(Contexto& ctx);

// The final path of TipoRelatorioFiscal 1 to 5 for a file signed on `data`; empty for any other
// kind. Kinds 1 to 3 carry NumeroSerieECF (as recusaParteNome allows).
QString nomeFinalMFD(const Contexto& ctx, const QDate& data);

// Signs the file the library left (kinds 1 to 5), moves it to its final name, announces it and
// shows it (ctx.abreArquivo). Leaves the signing result in RetornoECF. Any other kind: nothing.
// Failures: reading file missing (1 to 3) "Erro na Assinatura do Arquivo!"; MFD source missing
// (4, 5) nothing at all; a key that is missing or malformed, a library or function missing, the
// signature refused (0), or a work or final file that cannot be moved: "Erro de execução!",
// with the work file kept where it was (signed when the signing went through), an earlier final
// file as it was, and no success text.
void Assina_Arquivo_MFD(Contexto& ctx);

// Appends the eleven companion-file names, in order, to `lista` (never emptied first).
void Lista_Arquivos_Autenticados(QStringList& lista);

} // namespace PAF
} // namespace lumivo

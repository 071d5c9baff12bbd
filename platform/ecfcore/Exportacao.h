#pragma once
// Glue shared by the printer-library stand-ins: one printer per loaded library, kept in the
// library's own folder, and the caller-buffer conventions of the exported functions.
//
// Buffers: the caller hands a buffer already filled with blanks of the documented width; the
// library writes exactly the documented number of characters (ISO-8859-1), never more and never
// a terminator, so the caller's own blanks and terminator stay as they were.

#include "EcfVirtual.h"

#include <optional>

#define LUMIVO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace ecfvirtual {

// The printer of this library: created at the first call, its files in the folder the library
// was loaded from (or LUMIVO_ECF_PASTA when set). `truncaItem`: item values cut to the cent.
EcfVirtual& impressora(const QString& nome, const Identificacao& padrao, bool truncaItem = false);

// Where "C:\" lands: set by the program through the library's configuration call, else the
// variable LUMIVO_RAIZ_WINDOWS, else <library folder>/C.
void definirRaizWindows(const QString& raiz);
QString raizWindows();
// "C:\pasta\arq.txt" -> <raiz>/pasta/arq.txt (any drive letter).
QString caminhoWindows(const QString& caminho);

QString texto(const char* s);
// Writes `valor` padded with blanks or cut to `largura` characters; false for a null buffer.
bool escrever(char* destino, const QString& valor, int largura);

// Answers both makers' libraries give in the same layout.
// Sixteen rates of four digits (hundredths of a percent), comma-separated.
QString textoAliquotas(const EcfVirtual& ecf);
// The ISS slots as two-digit numbers, each followed by a comma.
QString textoIndicesIss(const EcfVirtual& ecf);

// Writes a text file the way the outside programs read it: ISO-8859-1 with CR LF.
bool gravarArquivoWindows(const QString& caminho, const QStringList& linhas);
// Reads such a file back as its lines (CR LF or LF); nothing when it cannot be read.
std::optional<QStringList> lerArquivoWindows(const QString& caminho);

// The folder the library keeps its files in (its printer's memory, journal and call log): the
// library's own folder, or LUMIVO_ECF_PASTA when set.
QString pastaImpressora();

// The program's folder, where a bare file name handed to the library lands (the working folder
// of the program on the original platform): set by the program through the library's
// configuration call, else the current folder.
void definirPastaPrograma(const QString& pasta);
// A name handed to the library: with a drive or a root it is a Windows path under the root;
// a bare name lies in the program's folder.
QString caminhoArquivo(const QString& nome);

// The call log of the reading and detail-memory functions, read by the tests: one line per call
// appended to <pastaImpressora>/<biblioteca>-chamadas.txt (UTF-8), the function's name and its
// text arguments, each between double quotes: Nome("a", "b"). Status pointers are not logged.
void registrarChamada(const QString& biblioteca, const char* funcao, const QStringList& argumentos = {});

// ---- the detail memory (MFD) as the stand-ins give it ----

// One document of the journal: its header's date, time and COO, and its printed lines.
struct DocumentoMFD {
    QDateTime dataHora;
    int coo = 0;
    QStringList linhas;
};

// The documents of a journal file (<nome>-bobina.txt), oldest first.
QList<DocumentoMFD> documentosBobina(const QString& arquivoBobina);
// A range date as the libraries take it: ddmmaaaa, ddmmaa, dd/mm/aaaa or dd/mm/aa.
QDate lerDataFaixa(const QString& texto);
// The documents of a range by dates (porData) or by COO; nothing when the range is unreadable
// or reversed.
std::optional<QList<DocumentoMFD>> faixaMFD(const QList<DocumentoMFD>& docs, bool porData, const QString& inicio,
                                            const QString& fim);

// The downloaded detail memory ("Download.MFD"): a heading with the printer, then each document
// after a "#DOC <COO> <dd/MM/yyyy> <hh:mm:ss>" line.
QStringList textoDownloadMFD(const EcfVirtual& ecf, const QList<DocumentoMFD>& docs);
struct DownloadMFD {
    QString numeroSerie, modelo;
    QList<DocumentoMFD> documentos;
};
std::optional<DownloadMFD> lerDownloadMFD(const QString& caminho);

// The readable mirror of a download. The heading and the closing lines follow the printer
// model: the MP-2000 and MP-6000 firmwares print the first date on the seventh line and the
// last one at column 29 of the third line from the end; the others one line lower and at
// column 20 of the second line from the end.
QStringList espelhoMFD(const DownloadMFD& d);
bool modeloMP2000(const QString& modelo);

// The type-E records (Ato COTEPE/ICMS 17/04 style) of the documents of a range of dates.
QStringList registrosTipoE(const DownloadMFD& d, const QDate& de, const QDate& ate);

} // namespace ecfvirtual

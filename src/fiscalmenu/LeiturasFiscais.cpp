/*
 * Produces the fiscal readings (printed or to a file) and the MFD mirror or register file for a
 * range of dates or counters. Both executar methods follow the same path: check the range, clear
 * the work files, look at the receipt state, drive the Bematech or Daruma library, then have PAF
 * sign what was produced. The kind of run comes from the shared TipoRelatorioFiscal, 1 to 3 for
 * LeituraFiscal and 4 or 5 for EspelhoMFD. Library answers go through guardar into the shared
 * RetornoECF, where a later call overwrites an earlier one, so the order of the calls decides
 * which answer is judged.
 */
#include "fiscalmenu/LeiturasFiscais.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalmenu/PAF_ArquivosMFD.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace lumivo {

namespace {

const QString kProblemas = QStringLiteral("Problemas na Geração do Registro!");
// Download.MFD and Espelho.TXT are intermediates that limparFimDaExecucao deletes. The two "-PAF"
// names are the results of an EspelhoMFD run and are left out of that cleaning, so renaming one
// means checking both lists.
const QString kDownload = QStringLiteral("Download.MFD");
const QString kEspelhoTrabalho = QStringLiteral("EspelhodaMFD-PAF.txt");
const QString kArquivoMFDTrabalho = QStringLiteral("ArquivoMFD-PAF.txt");
const QString kEspelhoCOO = QStringLiteral("Espelho.TXT");
// Where the Daruma Ato COTEPE generator leaves its file: the folder the run gives it (C:\) and
// the stand-in's fixed name.
const QString kAtoCotepeDaruma = QStringLiteral("C:\\ATOCOTEPE_PAF.TXT");

// The bytes live only as long as the returned array. Calling constData() on it inside a call's
// argument list is fine, but a pointer kept for a later statement needs a named QByteArray, as ini
// and fim are below.
QByteArray l1(const QString& s) { return s.toLatin1(); }

BibliotecaBematech* bematech(Contexto& ctx) { return ctx.driverECF ? ctx.driverECF->bematech : nullptr; }
BibliotecaDaruma* daruma(Contexto& ctx) { return ctx.driverECF ? ctx.driverECF->daruma : nullptr; }

// A library function that can be called: the library loaded and the entry point there.
template <typename F>
bool pronta(BibliotecaECF* b, F* f) {
    // The arguments are evaluated before this null test, so a caller whose library pointer may be
    // null has to write "b ? b->Funcao : nullptr" rather than b->Funcao.
    return b && b->disponivel() && f;
}

// Hands the answer back as well as storing it, so a caller can test this very call even when a
// status call replaces RetornoECF straight afterwards.
int guardar(Contexto& ctx, int r) {
    ctx.g->RetornoECF = r;
    return r;
}

// DARUMA 0, every other technology 1: no receipt open.
bool cupomFechado(const Contexto& ctx) { return ctx.g->EstadoCupom == (ehTecnologia(*ctx.g, "DARUMA") ? 0 : 1); }

// The file a library left at `origem` moved to `destino`, an earlier one replaced.
bool mover(const QString& origem, const QString& destino) {
    if (!QFileInfo(origem).isFile())
        return false;
    // QFile::rename does not overwrite, so an earlier destination has to go first; if it cannot be
    // removed, the move fails and the file stays at its origin.
    if (QFileInfo::exists(destino) && !QFile::remove(destino))
        return false;
    return QFile::rename(origem, destino);
}

// Nothing comes back for a wrong length or non-numeric parts, but an impossible date still comes
// back as a value: "31022024" gives an invalid QDate. Callers must test isValid() as well as the
// optional.
std::optional<QDate> dataDdmmaaaa(const QString& t) {
    if (t.size() != 8)
        return std::nullopt;
    bool okD = false, okM = false, okA = false;
    const int d = t.mid(0, 2).toInt(&okD), m = t.mid(2, 2).toInt(&okM), a = t.mid(4, 4).toInt(&okA);
    if (!okD || !okM || !okA)
        return std::nullopt;
    return QDate(a, m, d);
}

} // namespace

// Shows the box for the first rule broken and answers false. Equal ends are accepted, so a single
// day or a single counter is a valid range. tituloFormato titles only the wrong-length box; the
// other boxes carry the system title.
bool validaFaixaLeitura(Contexto& ctx, bool porData, const QString& inicial, const QString& final_,
                        const QString& tituloFormato, const QString& contador) {
    const QString titulo = ctx.g->TituloSistema;
    auto recusa = [&](const QString& texto, const QString& t) {
        ctx.msg->erro(texto, t);
        return false;
    };
    const QString invalidas = QStringLiteral("Favor Informar Datas Validas!");
    if (porData) {
        // Only texts that are too short get the format box. A longer one, such as "010120245",
        // passes here and is refused as an invalid date by dataDdmmaaaa.
        if (inicial.size() < 8 || final_.size() < 8)
            return recusa(QStringLiteral("Datas Incorretas!\r\nFavor Informar as Datas no Formato ddmmaaaa"), tituloFormato);
        const auto de = dataDdmmaaaa(inicial), ate = dataDdmmaaaa(final_);
        if (!de || !ate)
            return recusa(invalidas, titulo);
        if (inicial.mid(2, 2).toInt() > 12 || final_.mid(2, 2).toInt() > 12)
            return recusa(invalidas, titulo);
        if (!de->isValid() || !ate->isValid())
            return recusa(invalidas, titulo);
        if (*de > *ate)
            return recusa(QStringLiteral("Data Inicial maior que Data Final!"), titulo);
        return true;
    }
    // Counters are compared as numbers, not as text, so "9" to "10" is in order. An empty box does
    // not convert and is refused with the same text as a bad date.
    bool ok1 = false, ok2 = false;
    const qlonglong de = inicial.trimmed().toLongLong(&ok1), ate = final_.trimmed().toLongLong(&ok2);
    if (!ok1 || !ok2)
        return recusa(invalidas, titulo);
    if (de > ate)
        return recusa(contador + QStringLiteral(" Inicial maior que ") + contador + QStringLiteral(" Final"), titulo);
    return true;
}

// Pads a counter with zeros: "123" with 6 digits gives "000123". Text that is not a number, or is
// negative, comes back unchanged, and a number already longer than digitos is not cut.
QString mascaraContador(const QString& texto, int digitos) {
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return texto;
    return QString::number(n).rightJustified(digitos, u'0');
}

// ---- Frm_Tp_Fiscal1 ----

int LeituraFiscal::modo() const { return m_ctx.g->TipoRelatorioFiscal; }

QString LeituraFiscal::titulo() const {
    switch (modo()) {
    case 1: return QStringLiteral("LX");
    case 2: return QStringLiteral("LMFC");
    case 3: return QStringLiteral("LMFS");
    default: return {};
    }
}

// Recusada is answered only for a bad range, before any file or shared state is touched. Concluida
// means the run is over, not that it succeeded: the failure boxes end in it too.
FimLeitura LeituraFiscal::executar(const PedidoLeitura& p) {
    Contexto& ctx = m_ctx;
    EstadoGlobal& g = *ctx.g;
    const int m = modo();
    if ((m == 2 || m == 3) &&
        !validaFaixaLeitura(ctx, p.porData, p.inicial, p.final_, g.TituloSistema, QStringLiteral("CRZ")))
        return FimLeitura::Recusada;
    g.OpcaoDataLeitura = p.porData;
    // The clearing stands first in the condition below so that it also runs for a printed reading;
    // only a file reading is stopped when it fails.
    const bool arquivo = !p.impressa;
    // A work file that stays would be signed as this run's: no file reading then.
    if (!PAF::Apaga_Arquivos_MFD(ctx) && arquivo) {
        ctx.msg->erro(kProblemas, g.TituloSistema);
        return FimLeitura::Concluida;
    }
    // cupomFechado asks the printer nothing, it only compares the shared EstadoCupom, so the
    // status call has to come before the test.
    Comandos_Impressora::StatusCupom(ctx);
    if (Funcoes_Genericas::ReducaoZPendente(ctx) || !cupomFechado(ctx)) {
        ctx.msg->erro(QStringLiteral("Cupom Fiscal Aberto ou  Redução Z Pendente!"), g.TituloSistema);
        return FimLeitura::Concluida;
    }
    // A pointer is set only when its technology is the configured one and the driver holds that
    // library. Both null with one of the two technologies configured therefore means the library
    // is missing, which the later branches turn into faltou.
    BibliotecaBematech* b = ehTecnologia(*ctx.g, "BEMATECH") ? bematech(ctx) : nullptr;
    BibliotecaDaruma* d = ehTecnologia(*ctx.g, "DARUMA") ? daruma(ctx) : nullptr;
    // A library or function that is not there produces nothing: for a file, a failure.
    bool faltou = false;
    // A missing function stores 0, so an earlier 1 in RetornoECF cannot pass for this call's
    // success. It does not stop the run by itself: a step that depends on the previous one tests
    // faltou first.
    auto chamar = [&](auto* bib, auto* fn, auto&&... args) {
        if (!pronta(bib, fn)) {
            faltou = true;
            return guardar(ctx, 0);
        }
        return guardar(ctx, fn(args...));
    };
    if (m == 1) {
        if (p.impressa) {
            (void)Comandos_Impressora::LeituraX(ctx);
            if (ctx.status)
                ctx.status->mostrar(QStringLiteral("OK"));
            return FimLeitura::Concluida;
        }
        if (b) {
            chamar(b, b->Bematech_FI_LeituraXSerial);
            if (!faltou)
                chamar(b, b->Bematech_FI_RetornoImpressora, &g.StatusACK, &g.StatusST1, &g.StatusST2);
        } else if (d) {
            // No status call follows on this path, so the reading's own answer is what the final
            // test sees, unlike the Bematech branch, where the status answer replaces it.
            chamar(d, d->Daruma_FI_LeituraXSerial);
        } else if (ehTecnologia(*ctx.g, "BEMATECH") || ehTecnologia(*ctx.g, "DARUMA")) {
            faltou = true;
        }
    } else if (m == 2 || m == 3) {
        g.RetornoEstendidoMFD = QStringLiteral("1");
        // Complete or simplified is chosen differently per library: Bematech takes "c" or "s" as
        // an argument of the reading, while Daruma has it set through its registry call
        // beforehand, because its reading functions take only the two ends.
        if (b)
            g.TipoLeituraMFD = m == 2 ? QStringLiteral("c") : QStringLiteral("s");
        else if (d)
            chamar(d, d->Daruma_Registry_MFD_LeituraMFCompleta, m == 2 ? "1" : "0");
        g.IntervaloInicialLeitura = p.inicial;
        g.IntervaloFinalLeitura = p.final_;
        // Named arrays keep the bytes alive for the constData() pointers passed in the calls
        // below.
        const QByteArray ini = l1(p.inicial), fim = l1(p.final_), tipo = l1(g.TipoLeituraMFD);
        if (b) {
            chamar(b, b->Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD, l1(g.RetornoEstendidoMFD).constData());
            // Two choices pick one of four functions: by date or by reduction, then to paper or,
            // in the Serial variants, to a file. All four take the same three arguments, so a
            // single call serves them.
            auto* leitura = p.porData ? (p.impressa ? b->Bematech_FI_LeituraMemoriaFiscalDataMFD : b->Bematech_FI_LeituraMemoriaFiscalSerialDataMFD)
                                      : (p.impressa ? b->Bematech_FI_LeituraMemoriaFiscalReducaoMFD : b->Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD);
            chamar(b, leitura, ini.constData(), fim.constData(), tipo.constData());
            // The status call's answer is the one that counts.
            if (!faltou)
                chamar(b, b->Bematech_FI_RetornoImpressoraMFD, &g.StatusACK, &g.StatusST1, &g.StatusST2, &g.StatusST3);
        } else if (d) {
            auto* leitura = p.porData ? (p.impressa ? d->Daruma_FI_LeituraMemoriaFiscalData : d->Daruma_FI_LeituraMemoriaFiscalSerialData)
                                      : (p.impressa ? d->Daruma_FI_LeituraMemoriaFiscalReducao : d->Daruma_FI_LeituraMemoriaFiscalSerialReducao);
            if (!faltou)
                chamar(d, leitura, ini.constData(), fim.constData());
        } else if (ehTecnologia(*ctx.g, "BEMATECH") || ehTecnologia(*ctx.g, "DARUMA")) {
            faltou = true;
        }
        // Signing and the failure box below concern a file, so a printed reading ends here.
        if (p.impressa)
            return FimLeitura::Concluida;
    } else {
        return FimLeitura::Concluida;
    }
    // Signing needs both conditions: no function missing and a last stored answer of 1.
    if (!faltou && g.RetornoECF.toInt() == 1) {
        PAF::Assina_Arquivo_MFD(ctx);
    } else {
        // A run cut short by a missing library or function leaves nothing behind: what its
        // first call wrote is not a reading the status call vouched for.
        if (faltou)
            (void)PAF::Apaga_Arquivos_MFD(ctx);
        ctx.msg->erro(kProblemas, g.TituloSistema);
    }
    return FimLeitura::Concluida;
}

// ---- Frm_Tp_Fiscal2_MP2000 / Frm_Tp_Fiscal2_MP2100 ----

FamiliaMFD EspelhoMFD::familiaDoModelo(const QString& modeloECF) {
    // An exact match on two names; another model, or an empty one, falls into MP2100.
    return modeloECF == QLatin1String("MP-2000 TH FI") || modeloECF == QLatin1String("MP-6000 TH FI") ? FamiliaMFD::MP2000
                                                                                                     : FamiliaMFD::MP2100;
}

QString EspelhoMFD::titulo() const {
    return m_ctx.g->TipoRelatorioFiscal == 4 ? QStringLiteral("Espelho MFD") : QStringLiteral("Arq. MFD");
}

// The result carries the two range boxes back: emptied when the range is refused, zero-filled when
// Daruma padded the counters, otherwise as typed. ZeroCOO is kept apart from Recusada so that the
// caller can tell a zero start from a bad range.
ResultadoMFD EspelhoMFD::executar(const PedidoMFD& pedido) {
    Contexto& ctx = m_ctx;
    EstadoGlobal& g = *ctx.g;
    ResultadoMFD r{ResultadoMFD::Fim::Concluida, pedido.inicial, pedido.final_};
    if (!validaFaixaLeitura(ctx, pedido.porData, pedido.inicial, pedido.final_, QStringLiteral("ILVO"), QStringLiteral("COO"))) {
        r.fim = ResultadoMFD::Fim::Recusada;
        r.inicial.clear();
        r.final_.clear();
        return r;
    }
    // A working copy, because producaoDaruma rewrites the counters in place and the request itself
    // is const.
    PedidoMFD p = pedido;
    if (!PAF::Apaga_Arquivos_MFD(ctx)) {
        ctx.msg->erro(kProblemas, g.TituloSistema);
        limparFimDaExecucao();
        return r;
    }
    Comandos_Impressora::StatusCupom(ctx);
    Producao feito = Producao::Falhou;
    if (!cupomFechado(ctx)) {
        ctx.msg->erro(QStringLiteral("Cupom Fiscal Aberto"), g.TituloSistema);
    } else if (m_familia == FamiliaMFD::MP2000 || ehTecnologia(*ctx.g, "BEMATECH")) {
        // The MP2000 family takes this path whatever technology is configured; MP2100 takes it
        // only under BEMATECH.
        feito = producaoBematech(p);
    } else if (ehTecnologia(*ctx.g, "DARUMA")) {
        bool zero = false;
        feito = producaoDaruma(p, zero);
        r.inicial = p.inicial;
        r.final_ = p.final_;
        // producaoDaruma notices the zero before it calls the download or the generator, so there
        // is no output to sign or clean up on this early return.
        if (zero) {
            ctx.msg->erro(QStringLiteral("COO Inicial não pode ser igual a ZERO !"), g.TituloSistema);
            r.fim = ResultadoMFD::Fim::ZeroCOO;
            return r;
        }
    }
    // Signing comes before the cleaning and only for a run that produced its file; the cleaning
    // also follows a failed production, which may have left a partial download.
    if (feito == Producao::Produziu)
        PAF::Assina_Arquivo_MFD(ctx);
    limparFimDaExecucao();
    return r;
}

void EspelhoMFD::limparFimDaExecucao() {
    QStringList nomes{kDownload, QStringLiteral("BemaMFD.log"), kEspelhoCOO, QStringLiteral("BemaMFD2.log")};
    if (m_familia == FamiliaMFD::MP2000)
        nomes << QStringLiteral("winmfd.bin");
    for (const QString& n : nomes) {
        const QString c = m_ctx.amb->caminhoWindows(n);
        if (QFileInfo::exists(c))
            QFile::remove(c);
    }
}

// Mode 4 downloads the range and formats it into the mirror text. Mode 5 downloads it and has a
// second library, BibliotecaBemaMFD, write the register file from the download.
EspelhoMFD::Producao EspelhoMFD::producaoBematech(const PedidoMFD& p) {
    Contexto& ctx = m_ctx;
    EstadoGlobal& g = *ctx.g;
    BibliotecaBematech* b = bematech(ctx);
    const int modo = g.TipoRelatorioFiscal;
    g.RetornoEstendidoMFD = QStringLiteral("1");
    g.NumeroUsuarioECF = QStringLiteral("1");
    auto faltaFuncao = [&] {
        ctx.msg->erro(kProblemas, g.TituloSistema);
        return Producao::Falhou;
    };
    // Everything used from this library is checked before the first call, so a missing function
    // cannot stop the run halfway. The direct b-> reads are reached only after pronta has proved b
    // not null.
    if (!pronta(b, b ? b->Bematech_FI_ModeloImpressora : nullptr) || !b->Bematech_FI_RetornoImpressora ||
        !b->Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD || !b->Bematech_FI_DownloadMFD ||
        !b->Bematech_FI_RetornoImpressoraMFD || !b->Bematech_FI_FormatoDadosMFD)
        return faltaFuncao();
    b->definirPastaPrograma(ctx.amb->pastaPrograma);
    BufferTexto modelo(10);
    guardar(ctx, b->Bematech_FI_ModeloImpressora(modelo.dados()));
    g.RetornoModeloECF = modelo.texto();
    guardar(ctx, b->Bematech_FI_RetornoImpressora(&g.StatusACK, &g.StatusST1, &g.StatusST2));
    const QString codigo = g.RetornoModeloECF.trimmed();
    if (codigo == QLatin1String("MP20FI") || codigo == QLatin1String("MP40FI") || codigo == QLatin1String("MP25FI") ||
        codigo == QLatin1String("MP50FI")) {
        ctx.msg->aviso(QStringLiteral("Este modelo de impressora não possui MFD."), QStringLiteral("Atenção"), Icone::Informacao);
        return Producao::Falhou;
    }
    g.IntervaloInicialLeitura = p.inicial;
    g.IntervaloFinalLeitura = p.final_;
    const QByteArray ini = l1(p.inicial), fim = l1(p.final_), download = l1(kDownload);
    // This overwrites RetornoECF, so the download and formatting answers are tested from guardar's
    // return value before it runs.
    auto statusMFD = [&] { guardar(ctx, b->Bematech_FI_RetornoImpressoraMFD(&g.StatusACK, &g.StatusST1, &g.StatusST2, &g.StatusST3)); };

    if (modo == 4) {
        // The same type, "1" for dates and "2" for COO, goes to both the download and the
        // formatting, so the two calls read the range ends alike.
        g.TipoLeituraMFD = p.porData ? QStringLiteral("1") : QStringLiteral("2");
        const QByteArray tipo = l1(g.TipoLeituraMFD);
        guardar(ctx, b->Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD("1"));
        if (guardar(ctx, b->Bematech_FI_DownloadMFD(download.constData(), tipo.constData(), ini.constData(), fim.constData(), "1")) != 1)
            return Producao::Falhou;
        statusMFD();
        if (guardar(ctx, b->Bematech_FI_FormatoDadosMFD(download.constData(), l1(kEspelhoTrabalho).constData(), "0",
                                                        tipo.constData(), ini.constData(), fim.constData(), "1")) != 1)
            return Producao::Falhou;
        statusMFD();
        return Producao::Produziu;
    }
    if (modo != 5)
        return Producao::Falhou;
    // Loaded for mode 5 only, and before the download, so a missing library ends the run early.
    // The name follows the family, and the object must outlive tipoE, which holds it by reference.
    std::unique_ptr<BibliotecaBemaMFD> mfd = std::make_unique<BibliotecaBemaMFD>(
        QString::fromLatin1(m_familia == FamiliaMFD::MP2000 ? BibliotecaBemaMFD::kNomeMFD : BibliotecaBemaMFD::kNomeMFD2), *ctx.amb);
    if (!pronta(mfd.get(), mfd->BemaGeraRegistrosTipoE))
        return faltaFuncao();
    // The generator's answer is stored but does not decide the outcome; the presence of the work
    // file does. The shared interval is set again here because on the COO path the dates replace
    // the counters.
    auto tipoE = [&](const QString& de, const QString& ate) {
        g.IntervaloInicialLeitura = de;
        g.IntervaloFinalLeitura = ate;
        const QByteArray a = l1(de), z = l1(ate), saida = l1(kArquivoMFDTrabalho);
        guardar(ctx, mfd->BemaGeraRegistrosTipoE(download.constData(), saida.constData(), a.constData(), z.constData(), "", "   ",
                                                 "", "2", "", "", "", "", "", "", "", "", "", "", "", "", ""));
        // Only a file this run wrote is signed: the work file was cleared before the library ran.
        return QFileInfo(ctx.amb->caminhoWindows(kArquivoMFDTrabalho)).isFile() ? Producao::Produziu : Producao::Falhou;
    };
    if (p.porData) {
        g.TipoLeituraMFD = QStringLiteral("1");
        guardar(ctx, b->Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD("1"));
        if (guardar(ctx, b->Bematech_FI_DownloadMFD(download.constData(), "1", ini.constData(), fim.constData(), "1")) != 1)
            return Producao::Falhou;
        statusMFD();
        return tipoE(p.inicial, p.final_);
    }
    // By COO the generator still needs dates. The range is downloaded by counter, formatted into
    // Espelho.TXT, and the first and last dates are picked out of that text.
    g.TipoLeituraMFD = QStringLiteral("2");
    const QByteArray espelho = l1(kEspelhoCOO);
    const bool mp2000 = m_familia == FamiliaMFD::MP2000;
    const int baixou = guardar(ctx, b->Bematech_FI_DownloadMFD(download.constData(), "2", ini.constData(), fim.constData(), "1"));
    // A failed download gives 0 without calling the formatter, so one test of formatou covers both
    // steps. MP2000 formats by the COO range; the other family passes an empty one.
    const int formatou = baixou != 1 ? 0
                         : mp2000   ? guardar(ctx, b->Bematech_FI_FormatoDadosMFD(download.constData(), espelho.constData(), "0", "2",
                                                                                 ini.constData(), fim.constData(), "1"))
                                    : guardar(ctx, b->Bematech_FI_FormatoDadosMFD(download.constData(), espelho.constData(), "0", "0",
                                                                                 "", "", ""));
    // The dates of the range are read at fixed lines of the mirror: a failed download or
    // formatting, or a mirror too short to hold them, produces nothing.
    QStringList linhas;
    // Carriage returns and empty lines are dropped, so the fixed positions below count non-empty
    // lines only. A file that cannot be opened leaves the list empty and is caught by the length
    // test.
    if (formatou == 1) {
        QFile f(ctx.amb->caminhoWindows(kEspelhoCOO));
        if (f.open(QIODevice::ReadOnly)) {
            QString t = QString::fromLatin1(f.readAll());
            t.remove(u'\r');
            for (const QString& l : t.split(u'\n'))
                if (!l.isEmpty())
                    linhas << l;
        }
    }
    // Index of the line with the first date, and how far from the end the line with the last date
    // stands. With 20 lines, MP2000 reads indexes 6 and 17, the other family 7 and 18.
    const int primeira = mp2000 ? 6 : 7;
    const int recuo = mp2000 ? 3 : 2;
    // The last date's line may not come before the first's. Both families therefore need at least
    // nine lines: with 8, MP2000 would look at index 5, before its 6, and with 9 both dates come
    // from the same line.
    if (linhas.size() <= primeira || linhas.size() - recuo < 0 || linhas.size() - recuo <= primeira - 1) {
        ctx.msg->erro(kProblemas, g.TituloSistema);
        return Producao::Falhou;
    }
    const QString de = linhas.at(primeira).mid(0, 10);
    const QString ate = linhas.at(linhas.size() - recuo).mid(mp2000 ? 28 : 19, 10);
    return tipoE(de, ate);
}

// Changes p: COO ends are zero-filled and go back to the window through executar. When zero is set
// the answer is Falhou with no box, since executar shows that one.
EspelhoMFD::Producao EspelhoMFD::producaoDaruma(PedidoMFD& p, bool& zero) {
    Contexto& ctx = m_ctx;
    EstadoGlobal& g = *ctx.g;
    BibliotecaDaruma* d = daruma(ctx);
    const int modo = g.TipoRelatorioFiscal;
    auto falta = [&] {
        ctx.msg->erro(kProblemas, g.TituloSistema);
        return Producao::Falhou;
    };
    // "7" becomes "000007", and "0" or "00" becomes "000000", which sets zero. Padding first lets
    // one comparison catch every way of typing zero.
    auto coo = [&] {
        p.inicial = mascaraContador(p.inicial, 6);
        p.final_ = mascaraContador(p.final_, 6);
        zero = p.inicial == QLatin1String("000000");
    };
    if (modo == 4) {
        if (!pronta(d, d ? d->Daruma_FIMFD_DownloadDaMFD : nullptr))
            return falta();
        QString ini, fim;
        if (p.porData) {
            // The download takes dates with slashes and a two-digit year: "05032024" becomes
            // "05/03/24".
            auto curta = [](const QString& t) -> QString { return t.mid(0, 2) + u'/' + t.mid(2, 2) + u'/' + t.mid(6, 2); };
            ini = curta(p.inicial);
            fim = curta(p.final_);
            g.TipoLeituraMFD = QStringLiteral("1");
        } else {
            coo();
            if (zero)
                return Producao::Falhou;
            ini = p.inicial;
            fim = p.final_;
            g.TipoLeituraMFD = QStringLiteral("0");
        }
        g.IntervaloInicialLeitura = ini;
        g.IntervaloFinalLeitura = fim;
        // The call has no type argument: only the form of the two texts, slashed dates or
        // six-digit counters, differs between the two kinds of range.
        if (guardar(ctx, d->Daruma_FIMFD_DownloadDaMFD(l1(ini).constData(), l1(fim).constData())) != 1)
            return Producao::Falhou;
        return mover(ctx.amb->caminhoWindows(QStringLiteral("C:\\RETORNO.TXT")), ctx.amb->caminhoWindows(kEspelhoTrabalho))
                   ? Producao::Produziu
                   : Producao::Falhou;
    }
    if (modo != 5)
        return Producao::Falhou;
    if (!pronta(d, d ? d->Daruma_Registry_AlterarRegistry : nullptr) || !d->Daruma_FIMFD_GerarAtoCotepePafData ||
        !d->Daruma_FIMFD_GerarAtoCotepePafCOO)
        return falta();
    // The folder set here must agree with kAtoCotepeDaruma, where the result is looked for at the
    // end; changing one alone would make the move fail.
    guardar(ctx, d->Daruma_Registry_AlterarRegistry("AtoCotepe", "Path", "C:\\"));
    guardar(ctx, d->Daruma_Registry_AlterarRegistry("AtoCotepe", "Beep", "1"));
    int r = 0;
    if (p.porData) {
        g.TipoLeituraMFD = QStringLiteral("1");
        r = guardar(ctx, d->Daruma_FIMFD_GerarAtoCotepePafData(l1(p.inicial).constData(), l1(p.final_).constData()));
    } else {
        g.TipoLeituraMFD = QStringLiteral("2");
        coo();
        if (zero)
            return Producao::Falhou;
        r = guardar(ctx, d->Daruma_FIMFD_GerarAtoCotepePafCOO(l1(p.inicial).constData(), l1(p.final_).constData()));
    }
    // Recorded only now so that the shared interval holds the zero-filled counters rather than the
    // typed ones.
    g.IntervaloInicialLeitura = p.inicial;
    g.IntervaloFinalLeitura = p.final_;
    if (r != 1)
        return Producao::Falhou;
    // The generator's own file of this run, never a leftover of another name.
    return mover(ctx.amb->caminhoWindows(kAtoCotepeDaruma), ctx.amb->caminhoWindows(kArquivoMFDTrabalho)) ? Producao::Produziu
                                                                                                       : Producao::Falhou;
}

} // namespace lumivo

/*
 * Does the work of four printer screens: showing the parameters, showing an X reading, reading the
 * fiscal memory and saving it, and printing that memory between two dates. Each entry point
 * branches on the printer technology, talks to the device through the serial port or the maker's
 * library, and turns the replies into texts for the screen. Parameters, payment forms and tax
 * slots are exchanged through the global state in the context, which the X reading uses to label
 * its totals. In the fiscal memory screen Form_Load() must run before Command2_Click(), because it
 * records whether the reading was cut short.
 */
#include "fiscalmenu/LeiturasAntigas.h"

#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Utilidades.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "device/PacoteBematech.h"
#include "device/ProtocoloNCR.h"
#include "fiscalmenu/ArquivoFiscal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace lumivo {

namespace {

// The printer's mark of a payment-form slot not in use.
const QString kFormaLivre = QStringLiteral("            ---");

void limpaStatus(Contexto& ctx) { Funcoes_Genericas::MostraMensagem(ctx, QString()); }

// "0012" through the format "000000"; a text that is not a whole number stays as it is.
QString seisDigitos(const QString& texto) {
    const auto v = digitosInteiro(QStringView(texto).trimmed());
    // Only pads: a number of more than six digits keeps them all.
    return v ? QString::number(*v).rightJustified(6, u'0') : texto;
}

// The last 20 characters of twenty blanks followed by the text.
QString direita20(const QString& texto) { return QString(QString(20, u' ') + texto).right(20); }

// NCR reading "45", the day's totals: its 75 entries (each the text of a whole number, money in
// hundredths), or nothing when the exchange failed or the reply is not a run of "\"-ended fields.
std::optional<QStringList> totaisDiaNCR(Contexto& ctx) {
    if (!ctx.MSComm1)
        return std::nullopt;
    const QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QStringLiteral("45"), 5, 1, true);
    if (r == QLatin1String("Erro") || !r.endsWith(u'\\'))
        return std::nullopt;
    QStringList campos = r.split(u'\\');
    // The reply ends in the separator, so the split leaves an empty last piece: "10\20\" gives
    // "10", "20" and "". Dropping it makes the list size equal the number of entries.
    campos.removeLast();
    return campos;
}

// A slot through "@@@,@@%": the characters fill the placeholders from the right.
QString slotFormatado(const QString& slot) {
    // "T1800" becomes "T18,00%", and a short "700" is first padded to "  700" and becomes "
    // 7,00%".
    const QString s = slot.right(5).rightJustified(5, u' ');
    return s.left(3) + u',' + s.mid(3, 2) + u'%';
}

} // namespace

// ---- frmMostraParametros ----------------------------------------------------------------------

QString frmMostraParametrosLogica::taxaSlot(const QString& slot) {
    // The first character is skipped and the rest read as hundredths of a percent: "T1800" gives
    // "18,00%". A slot that is not a number shows as zero.
    const auto v = digitosInteiro(QStringView(slot).mid(1));
    return textoDecimalBrasil(v.value_or(0), 2) + u'%';
}

ParametrosTela frmMostraParametrosLogica::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    ParametrosTela t;
    // Starts true because a technology other than these two is not queried here: the screen then
    // shows the global state as it stands.
    bool lidos = true;
    if (ehTecnologia(*m_ctx.g, "YANCO"))
        lidos = Funcoes_Genericas::LeParametrosYanco(m_ctx);
    else if (ehTecnologia(*m_ctx.g, "NCR"))
        lidos = Funcoes_Genericas::LeParametrosNCR(m_ctx);
    // A failed reading returns before t.lidos is set, so the caller gets no stale parameters from
    // the global state.
    if (!lidos) {
        limpaStatus(m_ctx);
        return t;
    }
    t.lidos = true;
    for (const QString* linha : {&g.CabecalhoECF1, &g.CabecalhoECF2, &g.CabecalhoECF3, &g.CabecalhoECF4})
        t.txtCabecalho << linha->trimmed();
    // The number shown is the slot's position plus one, so it stays right when free slots before
    // it are left out: with slot 2 free the list goes from 1 to 3.
    for (int i = 0; i < 30; ++i) {
        const QString& nome = g.FormasPagamento[static_cast<size_t>(i)];
        if (nome != kFormaLivre)
            t.lstFinalizadoras << QString::number(i + 1) + QStringLiteral(" - ") + nome;
    }
    for (size_t n = 0; n < t.st.size(); ++n)
        t.st[n] = taxaSlot(g.AliquotasECF[n]);
    t.txtMoeda = g.SimboloMoeda;
    t.txtDecimais = QString::number(g.CasasDecimais);
    // The first two characters make the version: "21" is shown as "2.1".
    t.txtVersao = g.VersaoECF.left(1) + u'.' + g.VersaoECF.mid(1, 1);
    t.txtLoja = g.NumeroLoja;
    t.txtCaixa = g.NumeroCaixa;
    t.txtDataHora = g.DataHoraParametroECF;
    t.txtReducaoZ = seisDigitos(g.ReducoesParametroECF);
    t.txtReinicio = seisDigitos(g.ReiniciosParametroECF);
    t.txtOrdemOperacao = seisDigitos(g.OrdemOperacaoParametroECF);
    limpaStatus(m_ctx);
    return t;
}

// ---- frmLeituraX ------------------------------------------------------------------------------

QString arquivoRetornoBematech(const Contexto& ctx) { return ctx.amb->caminhoWindows(QStringLiteral("C:\\Retorno.txt")); }

// Latin-1 maps each byte to one character, so no byte of the printer's text is lost in decoding.
QStringList frmLeituraXLogica::linhasArquivo(const QByteArray& conteudo) {
    QString t = QString::fromLatin1(conteudo);
    t.remove(QChar(3));
    // The pairs go first; replacing the lone carriage returns before them would turn one line end
    // into two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.isEmpty())
        return {};
    // Just one final line end is removed: "a\nb\n" gives two lines, and further blank lines at the
    // end are kept.
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

LeituraXTela frmLeituraXLogica::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    LeituraXTela t;
    if (ehTecnologia(*m_ctx.g, "BEMATECH")) {
        // A file an earlier reading left must not pass for this one.
        const QString arquivo = arquivoRetornoBematech(m_ctx);
        QFile::remove(arquivo);
        BibliotecaBematech* b = m_ctx.driverECF ? m_ctx.driverECF->bematech : nullptr;
        // A missing library, or one without this function, leaves 0 as the result instead of
        // calling a null pointer.
        g.RetornoECF = b && b->disponivel() && b->Bematech_FI_LeituraXSerial ? b->Bematech_FI_LeituraXSerial() : 0;
        QFile f(arquivo);
        g.ArquivoLocalizado = QFileInfo(arquivo).isFile() ? QFileInfo(arquivo).fileName() : QString();
        // The list depends on the file alone, not on RetornoECF; t.lista is set even when the file
        // opens empty.
        if (f.open(QIODevice::ReadOnly)) {
            t.list1 = linhasArquivo(f.readAll());
            t.lista = true;
        }
        limpaStatus(m_ctx);
        return t;
    }
    const bool ncr = ehTecnologia(*m_ctx.g, "NCR");
    if (!ncr && !ehTecnologia(*m_ctx.g, "YANCO")) {
        limpaStatus(m_ctx);
        return t;
    }

    // Entry n of the X-reading totals table, in hundredths. Yanco reads its register n ("34");
    // NCR answers the whole table at once ("45"), read at the first entry asked for.
    auto ler = registrador;
    // The outer optional says whether the table was asked for, the inner one whether the answer
    // was usable. A failed exchange is thus remembered and not repeated for every entry.
    std::optional<std::optional<QStringList>> tabelaNCR;
    if (!ler && ncr)
        ler = [&](int n) -> std::optional<qint64> {
            if (!tabelaNCR)
                tabelaNCR = totaisDiaNCR(m_ctx);
            if (!*tabelaNCR || n >= (*tabelaNCR)->size())
                return std::nullopt;
            return digitosInteiro(QStringView((**tabelaNCR)[n]));
        };
    if (!ler)
        ler = [this](int n) -> std::optional<qint64> {
            const QString r = Comandos_Impressora::LeRegistrador(m_ctx, n);
            // A good reply starts with "00" and the value follows: "0012345" gives 12345. Any
            // other start counts as an unread entry.
            if (!r.startsWith(QLatin1String("00")))
                return std::nullopt;
            return digitosInteiro(QStringView(r).mid(2));
        };
    // Results are kept by entry number, failures included, so asking for an entry again does not
    // go back to the printer.
    std::map<int, std::optional<qint64>> lidos;
    auto entrada = [&](int n) {
        const auto it = lidos.find(n);
        if (it != lidos.end())
            return it->second;
        return lidos[n] = ler(n);
    };
    // An entry that could not be read, or is not a whole number, leaves its box empty.
    const int casas = g.CasasDecimais;
    auto valor = [&](std::optional<qint64> v) {
        // Entries are in hundredths and are brought to the printer's number of decimals before
        // formatting; with two, 12345 shows as "123,45".
        return v ? textoDecimalBrasil(Exato::arredonda(*v, 2, casas), casas) : QString();
    };
    auto soma = [&](int a, int b) -> std::optional<qint64> {
        const auto x = entrada(a), y = entrada(b);
        // One missing part voids the sum, so a partial total is never shown as the whole.
        if (!x || !y)
            return std::nullopt;
        return *x + *y;
    };
    // Each form or slot in use takes the next entry (or pair of entries) from k on.
    auto formas = [&](int k, int ultima, const QString& livre) {
        // A free form consumes no entry. With forms 0 and 2 in use and k at 28, they take 28 and
        // 29, and 30 is returned as the next entry.
        for (int i = 0; i <= ultima; ++i) {
            const QString& nome = g.FormasPagamento[static_cast<size_t>(i)];
            if (nome == livre)
                continue;
            t.lstFinalizadoras << nome + QStringLiteral(" - ") + direita20(valor(entrada(k)));
            ++k;
        }
        return k;
    };
    auto aliquotas = [&](int k, int ultima, const QString& vazia, int passo) {
        // passo is the distance between the entries of two slots in use: with k at 21 and a step
        // of 2 they take 21, 23 and 25.
        for (int i = 0; i <= ultima; ++i) {
            const QString& slot = g.AliquotasECF[static_cast<size_t>(i)];
            if (slot == vazia)
                continue;
            t.lstAliquotas << slotFormatado(slot) + u'-' + direita20(valor(entrada(k)));
            k += passo;
        }
    };

    if (ncr) {
        t.abaAliquotas = false;
        t.txtGTAnterior = valor(entrada(6));
        t.txtVendasBrutas = valor(entrada(47));
        t.txtAcrescimos = valor(entrada(50));
        t.txtDescontos = valor(entrada(49));
        t.txtCancelamentos = valor(entrada(48));
        t.txtLiquidoDia = valor(entrada(51));
        const auto agora = entrada(2), inicio = entrada(8);
        // The number shown is the difference of two counters: 130 now and 120 at the start give
        // "(10):". If either is unread the parentheses stay empty.
        t.lbCancela += u'(' + (agora && inicio ? QString::number(*agora - *inicio) : QString()) + QStringLiteral("):");
        // This printer marks a free form with sixteen blanks, not with kFormaLivre, and a free
        // rate below with "T0000"; the markers are compared exactly.
        formas(66, 15, QString(16, u' '));
        aliquotas(21, 8, QStringLiteral("T0000"), 2);
        limpaStatus(m_ctx);
        return t;
    }

    t.txtGTAnterior = valor(entrada(1));
    t.txtVendasBrutas = valor(entrada(2));
    t.txtAcrescimos = valor(soma(3, 4));
    t.txtDescontos = valor(soma(5, 6));
    t.txtCancelamentos = valor(entrada(7));
    t.txtLiquidoDia = valor(entrada(8));
    const auto cancelados = entrada(9);
    t.lbCancela += u'(' + (cancelados ? QString::number(*cancelados) : QString()) + QStringLiteral("):");
    // The rates start right after the last form in use, so the forms must be walked first. Three
    // forms in use take 28 to 30, and the rates begin at 31.
    const int k = formas(28, 29, kFormaLivre);
    aliquotas(k, static_cast<int>(g.AliquotasECF.size()) - 1, QStringLiteral("-0000"), 1);
    limpaStatus(m_ctx);
    return t;
}

// ---- frmMemoriaFiscal -------------------------------------------------------------------------

const QString frmMemoriaFiscalLogica::kInterrompida =
    QStringLiteral("Leitura da Memória Fiscal interrompida: a memória não foi lida inteira.");
const QString frmMemoriaFiscalLogica::kNaoGravada =
    QStringLiteral("Leitura da Memória Fiscal interrompida: arquivo não gravado.");

// Hands each piece of the reading to item() as it arrives and asks parar(), when given, between
// blocks; a block already requested is always finished. On Bematech the reading is one library
// call, so parar() is not consulted.
void frmMemoriaFiscalLogica::Form_Load(const std::function<void(const QString&)>& item,
                                       const std::function<bool()>& parar) {
    // Cleared at each start, so a complete reading after an interrupted one can be saved.
    m_interrompida = false;
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("Aguarde..."));
    if (ehTecnologia(*m_ctx.g, "BEMATECH")) {
        // The library keeps the reading in its file; a file of an earlier reading must not pass
        // for this one.
        const QString arquivo = arquivoRetornoBematech(m_ctx);
        QFile::remove(arquivo);
        (void)Comandos_Impressora::LeituraMemoriaFiscalCompleta(m_ctx, 0);
        QFile f(arquivo);
        // The file is used only when the return code is 1; otherwise no line is delivered and the
        // list stays empty.
        if (m_ctx.g->RetornoECF.toInt() == 1 && f.open(QIODevice::ReadOnly))
            for (const QString& linha : frmLeituraXLogica::linhasArquivo(f.readAll()))
                item(linha);
        limpaStatus(m_ctx);
        return;
    }
    QString resposta = Comandos_Impressora::LeituraMemoriaFiscalCompleta(m_ctx, 0);
    // The first answer is delivered whatever it says, so an error text also reaches the screen.
    item(resposta);
    if (ehTecnologia(*m_ctx.g, "YANCO")) {
        // The answer just received decides whether to go on. The one that ends the loop, not
        // starting with "00", has already been passed to item().
        for (int bloco = 1; resposta.startsWith(QLatin1String("00")); ++bloco) {
            // Asked to stop, or the most blocks read with the printer still answering.
            if (bloco > kBlocosYanco || (parar && parar())) {
                m_interrompida = true;
                break;
            }
            resposta = Comandos_Impressora::LeituraMemoriaFiscalCompleta(m_ctx, 1);
            item(resposta);
        }
    } else if (ehTecnologia(*m_ctx.g, "NCR")) {
        // Here the block number itself is sent, and running through all of them is a normal end,
        // whereas Yanco's limit marks the reading as interrupted. The closing answer is tested
        // before item() and is not delivered.
        for (int bloco = 1; bloco <= kBlocosNCR; ++bloco) {
            if (parar && parar()) {
                m_interrompida = true;
                break;
            }
            resposta = Comandos_Impressora::LeituraMemoriaFiscalCompleta(m_ctx, bloco);
            // An empty answer has no first character to test: the memory ends there too.
            if (resposta == QLatin1String("Erro") || resposta.isEmpty() || resposta.at(0).unicode() == 255)
                break;
            item(resposta);
        }
    }
    limpaStatus(m_ctx);
    if (m_interrompida)
        m_ctx.msg->mostrar({m_ctx.g->TituloSistema, kInterrompida, Icone::Exclamacao, Botoes::Ok, 1});
}

QString frmMemoriaFiscalLogica::caminhoArquivo() const {
    return QDir(m_ctx.amb->pastaPrograma).filePath(m_ctx.g->TecnologiaECF + QStringLiteral(".MF"));
}

// Saves the items gathered by Form_Load() and returns true only when the whole file was concluded.
// An interrupted reading is refused before any file is opened.
bool frmMemoriaFiscalLogica::Command2_Click(const QStringList& itens) {
    EstadoGlobal& g = *m_ctx.g;
    const QString nome = g.TecnologiaECF + QStringLiteral(".MF");
    auto caixa = [&](const QString& texto) { m_ctx.msg->mostrar({g.TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1}); };
    if (m_interrompida) {
        m_ctx.msg->mostrar({g.TituloSistema, kNaoGravada, Icone::Exclamacao, Botoes::Ok, 1});
        return false;
    }
    // The technology name becomes part of the file name, so it is checked first; a refused name
    // ends in the same error message as a failed write.
    bool gravado = !ArquivoFiscal::recusaParteNome(g.TecnologiaECF, QStringLiteral("nome da tecnologia"));
    if (gravado) {
        ArquivoFiscal::EscritorArquivoFiscal arq(caminhoArquivo(), ArquivoFiscal::Codificacao::Latin1);
        gravado = arq.abrir();
        // gravado carries the first failure through: the remaining items are skipped and
        // concluir() is not called.
        for (qsizetype i = 0; gravado && i < itens.size(); ++i)
            gravado = arq.escreverTexto(itens[i]);
        gravado = gravado && arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma);
    }
    if (!gravado) {
        caixa(QStringLiteral("Erro ao gerar arquivo."));
        return false;
    }
    caixa(QStringLiteral("Memória Fiscal gravada com sucesso!\n\nArquivo: ") + nome + QStringLiteral("\nPasta: ") +
          QDir::toNativeSeparators(m_ctx.amb->pastaPrograma));
    return true;
}

// ---- frmImpMF ---------------------------------------------------------------------------------

QString frmImpMFLogica::doisDigitos(const QString& caixa) { return caixa.size() == 1 ? u'0' + caixa : caixa; }

// Each part must be exactly two digits and the year counts from 2000, so "24" is 2024 and "99" is
// 2099. A day that does not exist, such as 31/02, gives nothing.
std::optional<QDate> frmImpMFLogica::data(const QString& d, const QString& m, const QString& a) {
    for (const QString* c : {&d, &m, &a})
        if (c->size() != 2 || !c->at(0).isDigit() || !c->at(1).isDigit())
            return std::nullopt;
    const QDate x(2000 + a.toInt(), m.toInt(), d.toInt());
    if (!x.isValid())
        return std::nullopt;
    return x;
}

frmImpMFLogica::Resultado frmImpMFLogica::btOK_Click(const std::array<QString, 6>& caixas, const std::function<void()>& aguarde) {
    EstadoGlobal& g = *m_ctx.g;
    Resultado r;
    // The padded texts go back to the screen in every outcome, also when a date is refused.
    for (size_t i = 0; i < caixas.size(); ++i)
        r.caixas[i] = doisDigitos(caixas[i]);
    const auto& c = r.caixas;
    auto caixa = [&](const QString& texto) { m_ctx.msg->mostrar({g.TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1}); };
    const auto inicial = data(c[0], c[1], c[2]);
    if (!inicial) {
        caixa(QStringLiteral("Data Inicial Inválida"));
        r.foco = Foco::d1;
        return r;
    }
    const auto final_ = data(c[3], c[4], c[5]);
    if (!final_) {
        caixa(QStringLiteral("Data Final Inválida"));
        r.foco = Foco::d2;
        return r;
    }
    // Equal dates pass, which allows a reading of a single day.
    if (*final_ < *inicial) {
        caixa(QStringLiteral("Data Inicial é maior que Data Final"));
        r.foco = Foco::d2;
        return r;
    }
    r.aguarde = true;
    // Called after the dates are accepted and before imprimir(), so the waiting notice never
    // appears for a refused date.
    if (aguarde)
        aguarde();
    const QString resultado = imprimir(c[0] + c[1] + c[2], c[3] + c[4] + c[5], inicial->toString(QStringLiteral("dd/MM/yyyy")),
                                       final_->toString(QStringLiteral("dd/MM/yyyy")));
    if (resultado == QLatin1String("OK")) {
        r.fechar = true;
        return r;
    }
    // "Erro" and an empty result show no box here and just return the focus. The comparison is
    // case-sensitive, so the "ERRO" of the Daruma branch is shown as a message.
    if (resultado != QLatin1String("Erro") && !resultado.isEmpty())
        caixa(resultado);
    r.foco = Foco::d1;
    return r;
}

// Takes both dates in two forms: 5 March 2024 comes as "050324" for the serial commands and as
// "05/03/2024" for the Daruma library. "OK" is the one result that closes the screen.
QString frmImpMFLogica::imprimir(const QString& curtaInicial, const QString& curtaFinal, const QString& inicial,
                                 const QString& final_) {
    const QString erro = QStringLiteral("Erro");
    if (ehTecnologia(*m_ctx.g, "YANCO"))
        return Comandos_Impressora::LeituraMemoriaFiscalYanco(m_ctx, curtaInicial, curtaFinal);
    if (ehTecnologia(*m_ctx.g, "NCR")) {
        QString r = Comandos_Impressora::LeituraMemoriaFiscalNCR(m_ctx, curtaInicial, curtaFinal);
        // An accepted command is not yet the outcome: the printer's status is asked for next and
        // replaces the "OK".
        if (r == QLatin1String("OK")) {
            if (!m_ctx.MSComm1)
                return erro;
            int espera = 3;
            r = Funcoes_Genericas::StatusComandoSerial(m_ctx, *m_ctx.MSComm1, espera);
        }
        return r;
    }
    if (ehTecnologia(*m_ctx.g, "BEMATECH")) {
        if (!m_ctx.MSComm1)
            return erro;
        // For March 2024 the command reads "08|010324310324I": both short dates run together, then
        // the letter.
        const QString r = Funcoes_Genericas::EnviaComandoBematech(
            *m_ctx.MSComm1, QStringLiteral("08|") + curtaInicial + curtaFinal + u'I', 3, 20, 1, false);
        if (r == QLatin1String("Erro") || r == QLatin1String("OK"))
            return r;
        return Funcoes_Genericas::StatusBematechTexto(r);
    }
    if (ehTecnologia(*m_ctx.g, "DARUMA")) {
        BibliotecaDaruma* d = m_ctx.driverECF ? m_ctx.driverECF->daruma : nullptr;
        // Named variables keep the bytes alive while the library reads them through constData().
        const QByteArray a = inicial.toLatin1(), b = final_.toLatin1();
        const int ret = d && d->disponivel() && d->Daruma_FI_LeituraMemoriaFiscalData
                            ? d->Daruma_FI_LeituraMemoriaFiscalData(a.constData(), b.constData())
                            : 0;
        // An absent library is recorded as 0, just as a call returning 0 would be, and gives
        // "ERRO".
        m_ctx.g->RetornoECF = ret;
        return ret == 1 ? QStringLiteral("OK") : QStringLiteral("ERRO");
    }
    // No other technology prints its fiscal memory from here: nothing is sent.
    return {};
}

} // namespace lumivo

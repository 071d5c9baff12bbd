// The virtual fiscal printer. Every command runs on a copy of the memory: only an accepted
// command replaces the memory, appends to the journal and saves the file, so a refusal leaves
// everything as it was.

#include "EcfVirtual.h"
#include "Persistencia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <algorithm>

namespace ecfvirtual {

// Cancelled items stay in the list and are skipped here, so the sum covers what is still being
// sold. Each item's total already has its own discount taken off.
qint64 Cupom::subtotalItens() const {
    qint64 s = 0;
    for (const Item& i : itens)
        if (!i.cancelado)
            s += i.total;
    return s;
}
// The subtotal discount and surcharge apply on top of the item totals: items of 1000 centavos with
// a desconto of 100 give 900.
qint64 Cupom::total() const { return subtotalItens() - desconto + acrescimo; }
// Adds the amounts as tendered, so the result can exceed total(). The excess is the change, which
// terminarFechamento works out.
qint64 Cupom::pago() const {
    qint64 s = 0;
    for (const Pagamento& p : pagamentos)
        s += p.valor;
    return s;
}

namespace {

constexpr int kLargura = 48; // journal columns

// Gives names a form that can be compared: canonical decomposition splits a letter from its
// accent, the accent is dropped, the rest is upper-cased and runs of spaces become one. "Cartão
// débito" becomes "CARTAO DEBITO".
QString normalizarNome(const QString& nome) {
    const QString d = nome.trimmed().normalized(QString::NormalizationForm_D);
    QString s;
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            s += c.toUpper();
    return s.simplified();
}

// The sign is taken off first because integer division would lose it: -5 / 100 is 0, while the
// expected text is "-0,05". There is no thousands separator, so 1234567 gives "12345,67".
QString dinheiro(qint64 centavos) {
    const bool neg = centavos < 0;
    if (neg)
        centavos = -centavos;
    return QStringLiteral("%1%2,%3")
        .arg(neg ? QStringLiteral("-") : QString())
        .arg(centavos / 100)
        .arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// Pushes the second text to the right edge of the journal line: "Troco" and "1,50" take 9 columns,
// so 39 spaces go between them. At least one space is kept, so a pair that is too long overruns
// the 48 columns instead of being cut.
QString linhaDupla(const QString& esquerda, const QString& direita) {
    const int espaco = qMax(1, kLargura - int(esquerda.size()) - int(direita.size()));
    return esquerda + QString(espaco, QLatin1Char(' ')) + direita;
}

// These three codes count as ISS wherever goods and services are totalled apart; see itemIss.
bool aliquotaIssEspecial(const QString& a) {
    return a == QLatin1String("FS") || a == QLatin1String("IS") || a == QLatin1String("NS");
}

// Codes accepted in place of a numbered rate slot. A sale that uses one needs no programmed rate.
bool aliquotaEspecial(const QString& a) {
    return a == QLatin1String("FF") || a == QLatin1String("II") || a == QLatin1String("NN") || aliquotaIssEspecial(a);
}

} // namespace

// m is the accepted state. The helpers that take a Memoria work on the one they are given,
// normally the copy made by executar, and must not write to m themselves, or a refused command
// would leave traces.
struct EcfVirtual::Impl {
    Configuracao cfg;
    Memoria m;
    // False when the memory file could not be read or first written. From then on executar answers
    // Desligada and status() reports the printer as off.
    bool memoriaValida = true;
    Erro ultimoErro = Erro::Nenhum;
    QHash<QString, int> falhasUsadas; // per function: refusals already given
    QHash<QString, int> chamadasLiberadas; // per function: calls let through before its refusals
    // The cache is mutable because const queries refresh it too.
    mutable Ini ini;
    mutable QDateTime iniLida;
    // No file has size -1, so this value forces a read at the next use.
    mutable qint64 iniTamanho = -1;

    // ---- files ----
    QString arquivo(const QString& sufixo) const {
        return QDir(cfg.pasta).filePath(cfg.nome + sufixo);
    }

    // Rereads the file when its time or size has changed, so an edit to the settings takes effect
    // on the next call without a restart. The reference points to the shared cache, whose content
    // a later call may replace.
    const Ini& configuracaoIni() const {
        const QFileInfo fi(arquivo(QStringLiteral("-ecf.ini")));
        // A missing file means empty settings, which also turns the simulated faults off.
        // Resetting the size makes the file load again if it comes back.
        if (!fi.exists()) {
            ini = Ini{};
            iniTamanho = -1;
            return ini;
        }
        if (fi.lastModified() != iniLida || fi.size() != iniTamanho) {
            ini = Ini::ler(fi.absoluteFilePath());
            iniLida = fi.lastModified();
            iniTamanho = fi.size();
        }
        return ini;
    }
    // A fault is on when its value in [Falhas] is exactly 1 after trimming. An absent key, 0 or
    // any other text leaves it off.
    bool falha(const char* chave) const {
        return configuracaoIni().valor(QStringLiteral("Falhas"), QLatin1String(chave)).trimmed() ==
               QLatin1String("1");
    }

    // The time sources are tried in order: a fixed time from the settings, then the clock function
    // in the configuration, then the system clock. A fixed time lets a day change be simulated by
    // editing the file.
    QDateTime relogioPc() const {
        const QString fixo = configuracaoIni().valor(QStringLiteral("Relogio"), QStringLiteral("Fixo"));
        if (!fixo.trimmed().isEmpty()) {
            // Text that is not a valid ISO date, such as a half-typed one, falls through to the
            // next source instead of giving an invalid time.
            const QDateTime t = QDateTime::fromString(fixo.trimmed(), Qt::ISODate);
            if (t.isValid())
                return t;
        }
        return cfg.relogio ? cfg.relogio() : QDateTime::currentDateTime();
    }
    // Takes the memory as a parameter so that a command sees the clock offset of its own copy,
    // including one it has just changed.
    QDateTime agora(const Memoria& mem) const {
        QDateTime t = relogioPc().addSecs(mem.deslocamentoRelogio);
        // Drops the milliseconds, so times are kept to the second, as the journal prints them.
        t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
        return t;
    }

    // ---- memory ----
    void criarMemoria() {
        // Runs when no memory file exists. Once the memory has been saved, later edits to the
        // identification, rates or payment forms in the settings do not reach it.
        const Ini& c = configuracaoIni();
        m = Memoria{};
        // Values settle in three layers: the configured defaults, then whatever the settings give,
        // then the fixed fallbacks below for fields that are still empty.
        m.id = cfg.padrao;
        auto texto = [&](const char* chave, QString& campo) {
            const QString v = c.valor(QStringLiteral("Identificacao"), QLatin1String(chave));
            if (!v.isEmpty())
                campo = v;
        };
        // Text that is not a whole number leaves the field as it was, so a bad entry does not turn
        // into 0.
        auto numero = [&](const char* chave, int& campo) {
            bool ok = false;
            const int v = c.valor(QStringLiteral("Identificacao"), QLatin1String(chave)).toInt(&ok);
            if (ok)
                campo = v;
        };
        texto("NumeroSerie", m.id.numeroSerie);
        texto("NumeroSerieMF", m.id.numeroSerieMF);
        texto("Marca", m.id.marca);
        texto("Modelo", m.id.modelo);
        texto("Tipo", m.id.tipo);
        texto("Firmware", m.id.firmware);
        texto("MFAdicional", m.id.mfAdicional);
        texto("Simbolo", m.id.simboloMoeda);
        numero("NumeroUsuario", m.id.numeroUsuario);
        numero("Loja", m.id.loja);
        numero("Caixa", m.id.caixa);
        // This capacity limits the number of Z reductions. When it is reached, both reducaoZ and
        // abrirCupomEm refuse with MemoriaFiscalLotada.
        numero("ReducoesMemoria", m.capacidadeReducoes);
        if (m.id.numeroSerie.isEmpty())
            m.id.numeroSerie = QStringLiteral("LV000000000000000001");
        // Must come after the serial number has its own fallback, or an empty value could be
        // copied.
        if (m.id.numeroSerieMF.isEmpty())
            m.id.numeroSerieMF = m.id.numeroSerie;
        if (m.id.simboloMoeda.isEmpty())
            m.id.simboloMoeda = QStringLiteral("R$");
        if (m.id.mfAdicional.isEmpty())
            m.id.mfAdicional = QStringLiteral(" ");
        // A header line keeps its number: with an empty list and just Cliche3 set, two empty lines
        // go in before it. cabecalho leaves empty lines out when printing.
        for (int i = 1; i <= 4; ++i) {
            const QString v = c.valor(QStringLiteral("Identificacao"), QStringLiteral("Cliche%1").arg(i));
            if (!v.isEmpty()) {
                while (m.id.cliche.size() < i)
                    m.id.cliche << QString();
                m.id.cliche[i - 1] = v;
            }
        }
        if (m.id.cliche.isEmpty())
            m.id.cliche = {QStringLiteral("LOJA VIRTUAL LTDA"), QStringLiteral("RUA DO COMERCIO, 100"),
                           QStringLiteral("CNPJ 00.000.000/0001-91")};
        const QDateTime inicio = relogioPc();
        if (!m.id.gravacaoSoftwareBasico.isValid())
            m.id.gravacaoSoftwareBasico = QDateTime(QDate(2015, 2, 1), QTime(10, 30, 0));
        if (!m.id.gravacaoUsuario.isValid())
            m.id.gravacaoUsuario = inicio.addDays(-1);

        const QStringList aliquotasPadrao = {QStringLiteral("T1800"), QStringLiteral("T1200"),
                                             QStringLiteral("T0700"), QStringLiteral("T2500"),
                                             QStringLiteral("S0500")};
        // Slots 1 to 16 sit at indexes 0 to 15, and the list keeps this length because sales and
        // totals index it directly. A slot with centesimos 0 counts as free.
        m.aliquotas = QList<Aliquota>(16);
        // The default rates apply as a set. A single Aliquota key in the settings turns all of
        // them off, and the slots not listed there stay free.
        bool algumaNoIni = false;
        for (int i = 1; i <= 16; ++i)
            if (!c.valor(QStringLiteral("Aliquotas"), QStringLiteral("Aliquota%1").arg(i)).isEmpty())
                algumaNoIni = true;
        for (int i = 1; i <= 16; ++i) {
            QString v = c.valor(QStringLiteral("Aliquotas"), QStringLiteral("Aliquota%1").arg(i)).trimmed();
            if (!algumaNoIni && i <= aliquotasPadrao.size())
                v = aliquotasPadrao[i - 1];
            // The form is one letter and four digits in hundredths of a percent: "T1800" gives
            // 1800, and "S0500" gives 500 marked as ISS. Anything else, or a rate of 0, leaves the
            // slot free.
            if (v.size() == 5 && (v[0] == QLatin1Char('T') || v[0] == QLatin1Char('S'))) {
                bool ok = false;
                const int r = v.mid(1).toInt(&ok);
                if (ok && r > 0)
                    m.aliquotas[i - 1] = Aliquota{r, v[0] == QLatin1Char('S')};
            }
        }

        // An entry is a name, optionally followed by ";1" when the form accepts a linked voucher.
        const QStringList formasPadrao = {
            QStringLiteral("Dinheiro"),      QStringLiteral("Cheque;1"),
            QStringLiteral("Rec. Diversos"), QStringLiteral("Outros"),
            QStringLiteral("Cartao;1"),      QStringLiteral("Cartao Debito;1"),
            QStringLiteral("PIX")};
        QStringList formas;
        // Blank entries are skipped and the gap closes: with Forma1 and Forma3 set, the latter
        // gets index 1. The index, not the key number, is what payments store.
        for (int i = 1; i <= 20; ++i) {
            const QString v = c.valor(QStringLiteral("FormasPagamento"), QStringLiteral("Forma%1").arg(i));
            if (!v.trimmed().isEmpty())
                formas << v;
        }
        if (formas.isEmpty())
            formas = formasPadrao;
        for (const QString& f : formas) {
            const QStringList partes = f.split(QLatin1Char(';'));
            FormaPagamento fp;
            // Cut to 16 characters, the same limit that programarFormaPagamento enforces by
            // refusing.
            fp.nome = partes.value(0).trimmed().left(16);
            fp.vinculado = partes.value(1).trimmed() == QLatin1String("1");
            m.formas << fp;
        }
    }

    // Loads the saved memory, or creates and saves a new one on the first run. A new memory that
    // cannot be saved also marks the printer as not answering, since later commands could not be
    // kept either.
    void carregar() {
        memoriaValida = true;
        const QString arq = arquivo(QStringLiteral(".mem"));
        if (!QFileInfo::exists(arq)) {
            criarMemoria();
            if (!salvarMemoria(arq, m))
                memoriaValida = false;
        } else {
            auto lida = lerMemoria(arq);
            if (!lida) {
                // A memory that cannot be read is a broken printer: it stops answering
                // rather than start over and lose its counters.
                memoriaValida = false;
                return;
            }
            m = *lida;
        }
        // Tested against a closed receipt so that a reload does not try to open a second one over
        // a receipt that is already open.
        if (falha("CupomAberto") && m.cupom.estado == EstadoCupom::Fechado)
            deixarCupomAberto();
    }

    // Simulates a printer found with a sale in progress. It uses the same helpers as the real
    // commands, on a copy, so a refusal such as a pending reduction leaves the memory alone. It
    // bypasses executar, so the last error does not change.
    void deixarCupomAberto() {
        Memoria novo = m;
        QStringList bobina;
        if (abrirCupomEm(novo, bobina, {}, {}, {}) != Erro::Nenhum)
            return;
        // Quantity and price are in thousandths, so this sells 1,000 unit at 1,000. The code FF
        // avoids depending on a programmed rate slot.
        if (venderEm(novo, bobina, QStringLiteral("1"), QStringLiteral("ITEM PENDENTE"),
                     QStringLiteral("FF"), 1000, 1000, 0, QStringLiteral("UN"), nullptr) != Erro::Nenhum)
            return;
        aceitar(novo, bobina);
    }

    // Replace the memory, print and save; false (nothing kept) when the file cannot be written.
    bool aceitar(const Memoria& novo, const QStringList& bobina) {
        // The file is written before m changes, so when saving fails the memory in use still
        // matches the one on disk.
        if (!salvarMemoria(arquivo(QStringLiteral(".mem")), novo))
            return false;
        m = novo;
        // The journal follows once the command is already accepted. The return value depends on
        // the memory file alone, not on this text.
        if (!bobina.isEmpty()) {
            QFile f(arquivo(QStringLiteral("-bobina.txt")));
            if (f.open(QIODevice::Append | QIODevice::Text)) {
                QTextStream out(&f);
                out.setEncoding(QStringConverter::Utf8);
                for (const QString& l : bobina)
                    out << l << '\n';
            }
        }
        return true;
    }

    // The common gate for the public commands. It checks the simulated faults, runs the command on
    // a copy and commits the copy when the command returns Nenhum. Pass imprime as false for
    // commands that must still work without paper; being switched off stops them all.
    template <typename F>
    Erro executar(bool imprime, F&& comando) {
        Erro e = Erro::Nenhum;
        if (!memoriaValida || falha("Desligada"))
            e = Erro::Desligada;
        else if (imprime && falha("SemPapel"))
            e = Erro::SemPapel;
        else {
            Memoria novo = m;
            QStringList bobina;
            e = comando(novo, bobina);
            // A command that succeeded but could not be saved is reported as Desligada, and its
            // copy is discarded.
            if (e == Erro::Nenhum && !aceitar(novo, bobina))
                e = Erro::Desligada;
        }
        // Success is recorded too, so an accepted command clears the previous error that status()
        // shows.
        ultimoErro = e;
        return e;
    }

    // ---- day ----
    static QDate ultimaZData(const Memoria& mem) {
        // The day a Z closed is its movement day, even when the Z was made the next morning.
        return mem.reducoes.isEmpty() ? QDate() : mem.reducoes.last().dataMovimento;
    }

    // Whether a document may start now; opens the day when none is open.
    Erro prepararDocumento(Memoria& mem, QStringList& bobina) const {
        const QDate hoje = agora(mem).date();
        // An open day accepts documents until its date has passed. A day opened on the 14th
        // refuses them on the 15th with ReducaoPendente, until reducaoZ closes it.
        if (mem.dataMovimento.isValid()) {
            if (mem.dataMovimento < hoje)
                return Erro::ReducaoPendente;
            return Erro::Nenhum;
        }
        // Compares movement days, not the time of the Z. A Z made today for yesterday's movement
        // lets today open, while one for today's movement blocks new documents until tomorrow.
        // With no Z yet the date is null and matches no day.
        if (ultimaZData(mem) == hoje)
            return Erro::DiaFechado;
        mem.dataMovimento = hoje;
        // This snapshot is what the day's gross sales are measured from: the current grand total
        // minus this value.
        mem.grandeTotalInicioDia = mem.grandeTotal;
        bobina << QStringLiteral("*** ABERTURA DO DIA %1 ***").arg(hoje.toString(QStringLiteral("dd/MM/yyyy")));
        return Erro::Nenhum;
    }

    // Float and withdrawal: one non-fiscal voucher that adds the amount to the day's total.
    Erro movimentoCaixa(Memoria& mem, QStringList& b, qint64 valor, qint64& totalDia, const QString& titulo) {
        // totalDia must refer to a field inside mem, the working copy, so that the amount is
        // discarded with it if the command is refused. The voucher opens and closes within this
        // one command, so documentoAberto is not touched.
        if (!livre(mem))
            return Erro::EstadoInvalido;
        if (const Erro e = prepararDocumento(mem, b); e != Erro::Nenhum)
            return e;
        mem.contadores.coo += 1;
        mem.contadores.gnf += 1;
        totalDia += valor;
        // Counts a document after the last receipt, which ends the chance to cancel that receipt
        // or to issue a linked voucher for it.
        mem.documentosAposCupom += 1;
        mem.ultimoDocumento = agora(mem);
        cabecalho(mem, b, QStringLiteral("COMPROVANTE NÃO FISCAL"));
        b << linhaDupla(titulo, dinheiro(valor));
        return Erro::Nenhum;
    }

    // New documents need both conditions: no receipt in progress and no non-fiscal document left
    // open.
    static bool livre(const Memoria& mem) {
        return mem.cupom.estado == EstadoCupom::Fechado && mem.documentoAberto == Documento::Nenhum;
    }

    // Prints the current COO, so callers raise the counter first. A COO of 42 appears as
    // "COO:000042".
    void cabecalho(const Memoria& mem, QStringList& bobina, const QString& titulo) const {
        bobina << QString(kLargura, QLatin1Char('='));
        for (const QString& l : mem.id.cliche)
            if (!l.isEmpty())
                bobina << l;
        bobina << linhaDupla(agora(mem).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                             QStringLiteral("COO:%1").arg(mem.contadores.coo, 6, 10, QLatin1Char('0')));
        bobina << titulo;
    }

    // ---- receipt ----
    Erro abrirCupomEm(Memoria& mem, QStringList& bobina, const QString& documento,
                      const QString& nome, const QString& endereco) const {
        // Lengths are checked on the text as received. The trimmed text is what gets stored, so
        // surrounding spaces count towards the limit.
        if (documento.size() > 29 || nome.size() > 30 || endereco.size() > 80)
            return Erro::ParametroInvalido;
        if (!livre(mem))
            return Erro::EstadoInvalido;
        // Refused before the sale starts, because a day with sales needs a free reduction to close
        // it.
        if (mem.reducoes.size() >= mem.capacidadeReducoes)
            return Erro::MemoriaFiscalLotada;
        if (const Erro e = prepararDocumento(mem, bobina); e != Erro::Nenhum)
            return e;
        mem.contadores.coo += 1;
        mem.contadores.ccf += 1;
        // Starting from a blank Cupom clears the items, payments, adjustments and cancelled mark
        // of the previous receipt, which can no longer be cancelled from here on.
        Cupom c;
        c.coo = mem.contadores.coo;
        c.ccf = mem.contadores.ccf;
        c.abertura = agora(mem);
        c.documento = documento.trimmed();
        c.nome = nome.trimmed();
        c.endereco = endereco.trimmed();
        c.estado = EstadoCupom::Vendendo;
        mem.cupom = c;
        mem.documentosAposCupom = 0;
        mem.ultimoDocumento = c.abertura;
        cabecalho(mem, bobina, QStringLiteral("CUPOM FISCAL  CCF:%1").arg(c.ccf, 6, 10, QLatin1Char('0')));
        if (!c.documento.isEmpty())
            bobina << QStringLiteral("CPF/CNPJ consumidor: %1").arg(c.documento);
        if (!c.nome.isEmpty())
            bobina << QStringLiteral("Nome: %1").arg(c.nome);
        if (!c.endereco.isEmpty())
            bobina << QStringLiteral("Endereço: %1").arg(c.endereco);
        bobina << QStringLiteral("ITEM CÓDIGO DESCRIÇÃO QTD UN VL UNIT ST VL ITEM");
        return Erro::Nenhum;
    }

    // Adds one item and posts it to three totals. A gross of 1000 centavos with a discount of 100
    // adds 1000 to the grand total, 100 to the day's discounts and 900 to the rate's total.
    // Quantity and price come in thousandths, the discount in centavos.
    Erro venderEm(Memoria& mem, QStringList& bobina, const QString& codigo, const QString& descricao,
                  const QString& aliquota, qint64 quantidade, qint64 preco, qint64 desconto,
                  const QString& unidade, int* numeroItem) const {
        if (mem.cupom.estado != EstadoCupom::Vendendo)
            return Erro::EstadoInvalido;
        const QString cod = codigo.trimmed();
        const QString desc = descricao.trimmed();
        if (cod.isEmpty() || cod.size() > 14 || desc.isEmpty() || desc.size() > 200 ||
            unidade.trimmed().size() > 2)
            return Erro::ParametroInvalido;
        // The limits allow up to 9999,999 units and a unit price of up to 99999,999.
        if (quantidade <= 0 || quantidade > 9999999 || preco <= 0 || preco > 99999999 || desconto < 0)
            return Erro::ParametroInvalido;
        const QString st = aliquota.trimmed().toUpper();
        int slot = 0;
        // Otherwise the rate must be exactly two digits, "01" to "16". The digit tests are needed
        // because toInt also accepts a sign, so "+5" would pass as 5.
        if (!aliquotaEspecial(st)) {
            bool ok = false;
            slot = st.toInt(&ok);
            if (!ok || st.size() != 2 || !st[0].isDigit() || !st[1].isDigit())
                return Erro::ParametroInvalido;
            // The range is tested before the index is used. A slot that exists but holds no rate
            // gives the same error as one outside the range.
            if (slot < 1 || slot > 16 || mem.aliquotas[slot - 1].centesimos == 0)
                return Erro::AliquotaNaoProgramada;
        }
        const qint64 bruto = cfg.truncaItem ? totalItemTruncado(quantidade, preco) : totalItem(quantidade, preco);
        // A tiny quantity at a low price can come to no centavos at all, and a discount must leave
        // something to pay; both cases are refused.
        if (bruto <= 0 || desconto >= bruto)
            return Erro::ParametroInvalido;
        if (mem.cupom.itens.size() >= 999)
            return Erro::CapacidadeLotada;
        Item it;
        // The number is the position plus one. Items are never removed from the list, so
        // cancelarItemEm can find one by its number.
        it.numero = int(mem.cupom.itens.size()) + 1;
        it.codigo = cod;
        it.descricao = desc;
        it.unidade = unidade.trimmed();
        // Stored as two digits for a slot or as the letter code, the two forms that somarAliquota
        // and itemIss tell apart.
        it.aliquota = slot > 0 ? QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0')) : st;
        it.quantidade = quantidade;
        it.precoUnitario = preco;
        it.desconto = desconto;
        it.total = bruto - desconto;
        mem.cupom.itens << it;
        // The grand total takes the gross value. Discounts and cancellations go to their own
        // totals and do not lower it.
        mem.grandeTotal += bruto;
        (itemIss(mem, it) ? mem.dia.descontosIss : mem.dia.descontos) += desconto;
        somarAliquota(mem, it.aliquota, it.total);
        if (numeroItem)
            *numeroItem = it.numero;
        // Only the journal shortens the description to 29 characters; the item keeps it whole.
        bobina << QStringLiteral("%1 %2 %3").arg(it.numero, 3, 10, QLatin1Char('0')).arg(cod, desc.left(29));
        // Thousandths are shown with three decimals and a comma, so a quantity of 1500 prints as
        // "1,500".
        bobina << linhaDupla(QStringLiteral("    %1 %2 x %3 %4")
                                 .arg(QString::number(quantidade / 1000.0, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')),
                                      it.unidade,
                                      QString::number(preco / 1000.0, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')),
                                      it.aliquota),
                             dinheiro(bruto));
        if (desconto > 0)
            bobina << linhaDupla(QStringLiteral("    desconto item"), QStringLiteral("-") + dinheiro(desconto));
        return Erro::Nenhum;
    }

    // Posts a net item value to the total of its rate. Cancellations call it with a negative value
    // to undo the sale, so both must pass the same code that was stored in the item.
    static void somarAliquota(Memoria& mem, const QString& aliquota, qint64 valor) {
        if (aliquota == QLatin1String("FF"))
            mem.dia.substituicao += valor;
        else if (aliquota == QLatin1String("II"))
            mem.dia.isencao += valor;
        else if (aliquota == QLatin1String("NN"))
            mem.dia.naoIncidencia += valor;
        else if (aliquota == QLatin1String("FS"))
            mem.dia.substituicaoIss += valor;
        else if (aliquota == QLatin1String("IS"))
            mem.dia.isencaoIss += valor;
        else if (aliquota == QLatin1String("NS"))
            mem.dia.naoIncidenciaIss += valor;
        else {
            // The slot number is one-based and the totals are zero-based. Text that is not a
            // number gives 0 and is not posted.
            const int slot = aliquota.toInt();
            if (slot >= 1 && slot <= 16)
                mem.dia.aliquotas[slot - 1] += valor;
        }
    }

    // True for the ISS letter codes and for slots programmed as ISS. The other letter codes
    // convert to 0, fall outside the slot range and give false.
    static bool itemIss(const Memoria& mem, const Item& it) {
        if (aliquotaIssEspecial(it.aliquota))
            return true;
        const int slot = it.aliquota.toInt();
        return slot >= 1 && slot <= 16 && mem.aliquotas[slot - 1].iss;
    }

    Erro cancelarItemEm(Memoria& mem, QStringList& bobina, int numero) const {
        if (mem.cupom.estado != EstadoCupom::Vendendo)
            return Erro::EstadoInvalido;
        if (numero < 1 || numero > mem.cupom.itens.size())
            return Erro::ItemInexistente;
        Item& it = mem.cupom.itens[numero - 1];
        // An item already cancelled answers like one that does not exist. Without this test a
        // second call would take its value off the rate total again.
        if (it.cancelado)
            return Erro::ItemInexistente;
        // The item is marked, not removed, so the later items keep their numbers.
        it.cancelado = true;
        somarAliquota(mem, it.aliquota, -it.total);
        if (itemIss(mem, it))
            mem.dia.cancelamentosIss += it.total;
        else
            mem.dia.cancelamentos += it.total;
        bobina << linhaDupla(QStringLiteral("cancelamento item %1").arg(numero, 3, 10, QLatin1Char('0')),
                             QStringLiteral("-") + dinheiro(it.total));
        return Erro::Nenhum;
    }
};

// ------------------------------------------------------------------------------------------

EcfVirtual::EcfVirtual(Configuracao cfg) : d(std::make_unique<Impl>()) {
    // The configuration must be in place before carregar, which builds the file names from it. The
    // folder is created first as well, because a new memory is saved there at once.
    d->cfg = std::move(cfg);
    QDir().mkpath(d->cfg.pasta);
    d->carregar();
}

// Defined after Impl because destroying the owned object needs the complete type.
EcfVirtual::~EcfVirtual() = default;

const Configuracao& EcfVirtual::configuracao() const { return d->cfg; }
QString EcfVirtual::arquivoMemoria() const { return d->arquivo(QStringLiteral(".mem")); }
QString EcfVirtual::arquivoConfiguracao() const { return d->arquivo(QStringLiteral("-ecf.ini")); }
QString EcfVirtual::arquivoBobina() const { return d->arquivo(QStringLiteral("-bobina.txt")); }

QString EcfVirtual::parametro(const QString& secao, const QString& chave) const {
    return d->configuracaoIni().valor(secao, chave);
}

// The value is "result,times,skip", the last two optional. With "-4,2,1" the first call passes,
// the next two get -4 and the fourth passes again; "-4" alone refuses without limit. No value, or
// a result that is not a number, means no fault.
std::optional<int> EcfVirtual::falhaInjetada(const QString& funcao) {
    const QString v = d->configuracaoIni().valor(QStringLiteral("Falhas"), funcao).trimmed();
    if (v.isEmpty())
        return std::nullopt;
    const QStringList partes = v.split(QLatin1Char(','));
    bool ok = false;
    const int resultado = partes.value(0).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (partes.size() > 2) {
        // Calls let through are counted before the refusals, so they do not use any up. Both
        // counts live in this object, keyed by lower-case name, and are not saved with the memory.
        int& liberadas = d->chamadasLiberadas[funcao.toLower()];
        if (liberadas < partes.value(2).trimmed().toInt()) {
            ++liberadas;
            return std::nullopt;
        }
    }
    if (partes.size() > 1) {
        const int vezes = partes.value(1).trimmed().toInt();
        int& usadas = d->falhasUsadas[funcao.toLower()];
        if (usadas >= vezes)
            return std::nullopt;
        ++usadas;
    }
    return resultado;
}

// Reads the accepted memory without going through executar, so asking for the status works while
// the printer is off and does not alter the last error.
Status EcfVirtual::status() const {
    Status s;
    const Memoria& m = d->m;
    s.ligada = d->memoriaValida && !d->falha("Desligada");
    s.semPapel = d->falha("SemPapel");
    s.poucoPapel = !s.semPapel && d->falha("PoucoPapel");
    s.gavetaAberta = d->falha("GavetaAberta");
    s.cupom = m.cupom.estado;
    // A receipt keeps its own state apart from documentoAberto, so an open one is reported first.
    s.documentoAberto = m.cupom.estado != EstadoCupom::Fechado ? Documento::CupomFiscal : m.documentoAberto;
    const QDate hoje = d->agora(m).date();
    s.diaAberto = m.dataMovimento.isValid();
    // At most one of reducaoPendente and diaFechado can be true: the first needs an open day, the
    // second needs none.
    s.reducaoPendente = s.diaAberto && m.dataMovimento < hoje;
    s.diaFechado = !s.diaAberto && Impl::ultimaZData(m) == hoje;
    s.horarioVerao = m.horarioVerao;
    s.reducoesRestantes = reducoesRestantes();
    s.ultimoErro = d->ultimoErro;
    return s;
}

// The getters that return references point into the live memory. Its content changes with the next
// accepted command, so take a copy to compare before and after.
const Identificacao& EcfVirtual::identificacao() const { return d->m.id; }
const Contadores& EcfVirtual::contadores() const { return d->m.contadores; }
const TotaisDia& EcfVirtual::totaisDia() const { return d->m.dia; }
const QList<Aliquota>& EcfVirtual::aliquotas() const { return d->m.aliquotas; }
const QList<FormaPagamento>& EcfVirtual::formas() const { return d->m.formas; }
const Cupom& EcfVirtual::cupom() const { return d->m.cupom; }
const QList<ReducaoZ>& EcfVirtual::reducoes() const { return d->m.reducoes; }
qint64 EcfVirtual::grandeTotal() const { return d->m.grandeTotal; }
// With no day open the current grand total stands in for the start, which makes vendaBrutaDia come
// out as 0.
qint64 EcfVirtual::grandeTotalInicioDia() const {
    return d->m.dataMovimento.isValid() ? d->m.grandeTotalInicioDia : d->m.grandeTotal;
}
qint64 EcfVirtual::vendaBrutaDia() const { return grandeTotal() - grandeTotalInicioDia(); }
QDate EcfVirtual::dataMovimento() const { return d->m.dataMovimento; }
QDateTime EcfVirtual::dataHoraUltimoDocumento() const { return d->m.ultimoDocumento; }
int EcfVirtual::reducoesRestantes() const {
    return qMax(0, d->m.capacidadeReducoes - int(d->m.reducoes.size()));
}
QDateTime EcfVirtual::agora() const { return d->agora(d->m); }

// A closed receipt stays in memory for cancellation and linked vouchers, so its state has to be
// tested to answer 0 once the sale is over.
qint64 EcfVirtual::subtotal() const {
    const Cupom& c = d->m.cupom;
    if (c.estado == EstadoCupom::Fechado)
        return 0;
    return c.total();
}

// Accents, case and extra spaces do not matter. The result is the position in the list, which
// payments store, so forms may be added at the end but not moved or removed.
std::optional<int> EcfVirtual::indiceForma(const QString& nome) const {
    const QString n = normalizarNome(nome);
    if (n.isEmpty())
        return std::nullopt;
    for (int i = 0; i < d->m.formas.size(); ++i)
        if (normalizarNome(d->m.formas[i].nome) == n)
            return i;
    return std::nullopt;
}

// ---- fiscal day ----

Erro EcfVirtual::leituraX() {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        if (!Impl::livre(m))
            return Erro::EstadoInvalido;
        // An X reading prints whatever the day; it opens a day only when one may open.
        const Erro dia = d->prepararDocumento(m, b);
        // Both tolerated refusals come back before prepararDocumento changes anything, so the
        // reading can go on with the day left as it was.
        if (dia != Erro::Nenhum && dia != Erro::ReducaoPendente && dia != Erro::DiaFechado)
            return dia;
        m.contadores.coo += 1;
        m.ultimoDocumento = d->agora(m);
        // The reading counts as a document after the receipt, so that receipt can no longer be
        // cancelled.
        m.documentosAposCupom += 1;
        d->cabecalho(m, b, QStringLiteral("LEITURA X"));
        b << linhaDupla(QStringLiteral("Grande Total"), dinheiro(m.grandeTotal));
        b << linhaDupla(QStringLiteral("Venda Bruta Diária"),
                        dinheiro(m.grandeTotal - (m.dataMovimento.isValid() ? m.grandeTotalInicioDia : m.grandeTotal)));
        b << linhaDupla(QStringLiteral("CRZ"), QString::number(m.contadores.crz));
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::abrirDia(qint64 suprimentoInicial, const QString& forma) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        if (!Impl::livre(m))
            return Erro::EstadoInvalido;
        // Separates a day left open since an earlier date, which needs a reduction, from one that
        // is already open today.
        if (m.dataMovimento.isValid())
            return m.dataMovimento < d->agora(m).date() ? Erro::ReducaoPendente : Erro::EstadoInvalido;
        if (suprimentoInicial < 0)
            return Erro::ParametroInvalido;
        // The form is only checked against the programmed ones; the float goes to the day's total
        // without it. A blank name is accepted.
        if (suprimentoInicial > 0 && !forma.trimmed().isEmpty() && !indiceForma(forma))
            return Erro::FormaNaoProgramada;
        if (const Erro e = d->prepararDocumento(m, b); e != Erro::Nenhum)
            return e;
        // The opening reading takes one COO and the float takes another. From COO 10, opening with
        // a float ends at 12, and without one at 11.
        m.contadores.coo += 1;
        d->cabecalho(m, b, QStringLiteral("LEITURA X"));
        if (suprimentoInicial > 0) {
            m.contadores.coo += 1;
            m.contadores.gnf += 1;
            m.dia.suprimento += suprimentoInicial;
            d->cabecalho(m, b, QStringLiteral("COMPROVANTE NÃO FISCAL"));
            b << linhaDupla(QStringLiteral("SUPRIMENTO"), dinheiro(suprimentoInicial));
        }
        m.ultimoDocumento = d->agora(m);
        m.documentosAposCupom += 1;
        return Erro::Nenhum;
    });
}

// Closes the day: the totals are copied into a new ReducaoZ, printed and then cleared, in that
// order. It also works with no day open, recording today with no sales, but just once per date.
Erro EcfVirtual::reducaoZ() {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        if (!Impl::livre(m))
            return Erro::EstadoInvalido;
        if (m.reducoes.size() >= m.capacidadeReducoes)
            return Erro::MemoriaFiscalLotada;
        const QDateTime t = d->agora(m);
        if (!m.dataMovimento.isValid() && Impl::ultimaZData(m) == t.date())
            return Erro::DiaFechado;
        ReducaoZ z;
        // The counters advance before they are copied, so the record carries its own numbers.
        m.contadores.crz += 1;
        m.contadores.coo += 1;
        z.crz = m.contadores.crz;
        z.coo = m.contadores.coo;
        z.cro = m.contadores.cro;
        z.cfd = m.contadores.cfd;
        z.dataMovimento = m.dataMovimento.isValid() ? m.dataMovimento : t.date();
        z.dataHora = t;
        z.grandeTotalInicial = m.dataMovimento.isValid() ? m.grandeTotalInicioDia : m.grandeTotal;
        z.grandeTotalFinal = m.grandeTotal;
        // Gross sales are a difference of grand totals: 50000 at the start and 62000 now give
        // 12000 centavos.
        z.vendaBruta = z.grandeTotalFinal - z.grandeTotalInicial;
        // The totals and the rates must be copied before the reset below. Keeping the rates lets
        // an old Z be read correctly after new ones are programmed.
        z.totais = m.dia;
        z.aliquotas = m.aliquotas;
        m.reducoes << z;
        d->cabecalho(m, b, QStringLiteral("REDUÇÃO Z"));
        b << linhaDupla(QStringLiteral("Movimento do dia"), z.dataMovimento.toString(QStringLiteral("dd/MM/yyyy")));
        b << linhaDupla(QStringLiteral("CRZ"), QString::number(z.crz));
        b << linhaDupla(QStringLiteral("Grande Total"), dinheiro(z.grandeTotalFinal));
        b << linhaDupla(QStringLiteral("Venda Bruta Diária"), dinheiro(z.vendaBruta));
        b << linhaDupla(QStringLiteral("Cancelamentos"), dinheiro(z.totais.cancelamentos));
        b << linhaDupla(QStringLiteral("Descontos"), dinheiro(z.totais.descontos));
        // Slots without movement are left out. Slot 1 at 18% prints as "01 T1800", and an ISS slot
        // has S instead of T.
        for (int i = 0; i < 16; ++i)
            if (z.totais.aliquotas[i] != 0)
                b << linhaDupla(QStringLiteral("%1 %2%3").arg(i + 1, 2, 10, QLatin1Char('0'))
                                    .arg(m.aliquotas[i].iss ? QStringLiteral("S") : QStringLiteral("T"))
                                    .arg(m.aliquotas[i].centesimos, 4, 10, QLatin1Char('0')),
                                dinheiro(z.totais.aliquotas[i]));
        m.dia = TotaisDia{};
        for (FormaPagamento& f : m.formas)
            f.acumuladoDia = 0;
        // A null date marks the day as closed. It also allows programarAliquota and
        // alternarHorarioVerao again, which refuse while a day is open.
        m.dataMovimento = QDate();
        m.grandeTotalInicioDia = m.grandeTotal;
        m.ultimoDocumento = t;
        // Any value other than 0 stops the last receipt from being cancelled or given a voucher.
        // Its values are already part of the closed day and must not be taken off the new one.
        m.documentosAposCupom = 1000000;
        return Erro::Nenhum;
    });
}

// ---- fiscal receipt ----

Erro EcfVirtual::abrirCupom(const QString& documento, const QString& nome, const QString& endereco) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        return d->abrirCupomEm(m, b, documento, nome, endereco);
    });
}

Erro EcfVirtual::venderItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                            qint64 quantidade, qint64 precoUnitario, qint64 desconto,
                            const QString& unidade, int* numeroItem) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        return d->venderEm(m, b, codigo, descricao, aliquota, quantidade, precoUnitario, desconto,
                           unidade, numeroItem);
    });
}

Erro EcfVirtual::cancelarItemAnterior() {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        // Takes the last item not yet cancelled, so repeated calls walk back through the receipt.
        // cancelarItemEm checks the receipt's state itself.
        for (int i = int(m.cupom.itens.size()); i >= 1; --i)
            if (!m.cupom.itens[i - 1].cancelado)
                return d->cancelarItemEm(m, b, i);
        // Reached when no item is left to cancel; the state decides between an empty sale and no
        // sale in progress.
        return m.cupom.estado == EstadoCupom::Vendendo ? Erro::ItemInexistente : Erro::EstadoInvalido;
    });
}

Erro EcfVirtual::cancelarItem(int numero) {
    return d->executar(true, [&](Memoria& m, QStringList& b) { return d->cancelarItemEm(m, b, numero); });
}

// Ends the item phase and fixes the total. Items can be added or cancelled only while the state is
// Vendendo, so what is worked out here stays valid during payment.
Erro EcfVirtual::iniciarFechamento(const AjusteSubtotal& ajuste) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        Cupom& c = m.cupom;
        if (c.estado != EstadoCupom::Vendendo)
            return Erro::EstadoInvalido;
        const qint64 base = c.subtotalItens();
        // A receipt whose items were all cancelled cannot be closed; cancelarCupom is the way out.
        if (base <= 0)
            return Erro::EstadoInvalido;
        if (ajuste.valor < 0 || (ajuste.percentual && ajuste.valor > 9999))
            return Erro::ParametroInvalido;
        // Percentages come in hundredths of a percent, and adding 5000 rounds half up: 10% (1000)
        // of 1999 is (1999000 + 5000) / 10000 = 200 centavos.
        const qint64 valor = ajuste.percentual ? (base * ajuste.valor + 5000) / 10000 : ajuste.valor;
        if (!ajuste.acrescimo && valor >= base)
            return Erro::ParametroInvalido;
        // Written as a subtraction so that an extreme value cannot overflow the sum being checked.
        if (ajuste.acrescimo && valor > 99999999999999LL - base)
            return Erro::ParametroInvalido;
        b << linhaDupla(QStringLiteral("SUBTOTAL"), dinheiro(base));
        // The adjustment goes to the ISS totals when each item still valid is ISS; one other item
        // sends all of it to the ordinary totals. Cancelled items do not count, and the check on
        // base ensures that a valid one exists.
        const bool servicos = std::all_of(c.itens.cbegin(), c.itens.cend(),
                                          [&](const Item& it) { return it.cancelado || Impl::itemIss(m, it); });
        if (ajuste.acrescimo) {
            c.acrescimo = valor;
            (servicos ? m.dia.acrescimosIss : m.dia.acrescimos) += valor;
            // A surcharge raises the grand total because it adds to the sale, while a discount
            // leaves it alone, as with items.
            m.grandeTotal += valor;
            if (valor > 0)
                b << linhaDupla(QStringLiteral("acréscimo"), dinheiro(valor));
        } else {
            c.desconto = valor;
            (servicos ? m.dia.descontosIss : m.dia.descontos) += valor;
            if (valor > 0)
                b << linhaDupla(QStringLiteral("desconto"), QStringLiteral("-") + dinheiro(valor));
        }
        c.estado = EstadoCupom::Totalizado;
        b << linhaDupla(QStringLiteral("TOTAL R$"), dinheiro(c.total()));
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::efetuarPagamento(const QString& forma, qint64 valor) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        Cupom& c = m.cupom;
        if (c.estado != EstadoCupom::Totalizado && c.estado != EstadoCupom::Pagando)
            return Erro::EstadoInvalido;
        if (valor <= 0 || valor > 99999999999999LL)
            return Erro::ParametroInvalido;
        const auto i = indiceForma(forma);
        if (!i)
            return Erro::FormaNaoProgramada;
        // Once the total is covered no further payment is taken, so just the last one can exceed
        // it. For a total of 1000, payments of 600 and 500 are accepted and a third is refused.
        if (c.pago() >= c.total())
            return Erro::EstadoInvalido;
        c.pagamentos << Pagamento{*i, valor, 0};
        // The whole amount tendered is added here; terminarFechamento takes the change back out.
        m.formas[*i].acumuladoDia += valor;
        c.estado = EstadoCupom::Pagando;
        b << linhaDupla(m.formas[*i].nome, dinheiro(valor));
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::terminarFechamento(const QString& mensagem) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        Cupom& c = m.cupom;
        // While items are being sold the answer is EstadoInvalido. After totalling, with nothing
        // paid yet, it is ValorInsuficiente.
        if (c.estado == EstadoCupom::Vendendo || c.estado == EstadoCupom::Totalizado)
            return c.pagamentos.isEmpty() && c.estado == EstadoCupom::Vendendo ? Erro::EstadoInvalido
                                                                             : Erro::ValorInsuficiente;
        if (c.estado != EstadoCupom::Pagando)
            return Erro::EstadoInvalido;
        if (c.pago() < c.total())
            return Erro::ValorInsuficiente;
        if (mensagem.size() > 640)
            return Erro::ParametroInvalido;
        const qint64 troco = c.pago() - c.total();
        if (troco > 0) {
            // The change comes off the last payment's form, since that payment caused the excess.
            // Paying 600 and 500 for 1000 leaves 400 under the second form.
            m.formas[c.pagamentos.last().forma].acumuladoDia -= troco;
            b << linhaDupla(QStringLiteral("Troco"), dinheiro(troco));
        }
        // The amounts per form describe one receipt, so they are cleared for all forms and then
        // summed again. Two payments in the same form add up, and the change comes off as in the
        // day's total.
        for (FormaPagamento& f : m.formas)
            f.ultimoCupom = 0;
        for (const Pagamento& p : c.pagamentos)
            m.formas[p.forma].ultimoCupom += p.valor;
        if (troco > 0)
            m.formas[c.pagamentos.last().forma].ultimoCupom -= troco;
        // Line breaks are unified so that a carriage return does not reach the journal. An empty
        // message still prints one blank line.
        const QString texto = QString(mensagem).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString& l : texto.split(QLatin1Char('\n')))
            b << l;
        b << QString(kLargura, QLatin1Char('-'));
        // Items and payments stay in memory after closing, because cancelarCupom and
        // abrirVinculado work from them.
        c.estado = EstadoCupom::Fechado;
        m.documentosAposCupom = 0;
        m.ultimoDocumento = d->agora(m);
        return Erro::Nenhum;
    });
}

// Handles both an open receipt and the last closed one. An open receipt skips the day check, so
// one left from yesterday can still be cancelled, which is needed before reducaoZ will run.
Erro EcfVirtual::cancelarCupom() {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        Cupom& c = m.cupom;
        const bool aberto = c.estado != EstadoCupom::Fechado;
        if (!aberto) {
            // A closed receipt qualifies if it exists, is not already cancelled and has no
            // document after it. A COO of 0 means there has been no receipt yet.
            if (c.coo == 0 || c.cancelado || m.documentosAposCupom != 0 ||
                m.documentoAberto != Documento::Nenhum)
                return Erro::CancelamentoNaoPermitido;
            if (const Erro e = d->prepararDocumento(m, b); e != Erro::Nenhum)
                return e;
        }
        // Items cancelled one by one have already been taken off their rate totals, so they are
        // skipped.
        for (const Item& it : c.itens)
            if (!it.cancelado)
                Impl::somarAliquota(m, it.aliquota, -it.total);
        m.dia.cancelamentos += c.total();
        for (const Pagamento& p : c.pagamentos)
            m.formas[p.forma].acumuladoDia -= p.valor;
        // Closing had already taken the change off, so it is put back after removing the full
        // payments. With 1100 paid for 1000 the form holds 1000; minus 1100 plus 100 returns it to
        // 0. An open receipt never had its change posted.
        if (!aberto && c.pago() > c.total())
            m.formas[c.pagamentos.last().forma].acumuladoDia += c.pago() - c.total();
        c.cancelado = true;
        c.estado = EstadoCupom::Fechado;
        m.contadores.cfd += 1;
        if (!aberto) {
            // Cancelling a closed receipt is a document of its own with a new COO. c.coo still
            // holds the number of the receipt being cancelled, printed below.
            m.contadores.coo += 1;
            d->cabecalho(m, b, QStringLiteral("CUPOM FISCAL CANCELADO"));
            b << linhaDupla(QStringLiteral("COO do cupom cancelado"), QString::number(c.coo));
            m.documentosAposCupom = 1;
        } else {
            b << QStringLiteral("*** CUPOM CANCELADO ***");
        }
        b << linhaDupla(QStringLiteral("Valor cancelado"), dinheiro(c.total()));
        m.ultimoDocumento = d->agora(m);
        return Erro::Nenhum;
    });
}

// ---- non-fiscal ----

Erro EcfVirtual::abrirVinculado(const QString& forma, qint64 valor) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        if (!Impl::livre(m))
            return Erro::EstadoInvalido;
        Cupom& c = m.cupom;
        // Vouchers belong to the last receipt, and only until another document follows it.
        if (c.coo == 0 || c.cancelado || m.documentosAposCupom != 0)
            return Erro::EstadoInvalido;
        if (valor < 0)
            return Erro::ParametroInvalido;
        const QString nome = normalizarNome(forma);
        int escolhido = -1;
        // The exact name first, then a programmed name it begins ("CARTAO" for "CARTAO CREDITO").
        for (int passo = 0; passo < 2 && escolhido < 0; ++passo)
            for (int i = 0; i < c.pagamentos.size(); ++i) {
                const Pagamento& p = c.pagamentos[i];
                const FormaPagamento& f = m.formas[p.forma];
                // A payment qualifies if its form accepts vouchers and it has not had one yet.
                if (!f.vinculado || p.vinculadosEmitidos > 0)
                    continue;
                const QString nf = normalizarNome(f.nome);
                // A blank name takes the first payment that qualifies. The second pass runs only
                // if no exact match was found, so an exact name wins over an earlier payment that
                // merely begins with it.
                const bool serve = nome.isEmpty() || (passo == 0 ? nf == nome : nf.startsWith(nome));
                if (serve) {
                    escolhido = int(i);
                    break;
                }
            }
        if (escolhido < 0)
            return Erro::FormaNaoProgramada;
        Pagamento& p = c.pagamentos[escolhido];
        // A voucher cannot exceed its payment. A value of 0 is allowed and stands for the whole
        // payment when printing.
        if (valor > p.valor)
            return Erro::ParametroInvalido;
        if (const Erro e = d->prepararDocumento(m, b); e != Erro::Nenhum)
            return e;
        p.vinculadosEmitidos += 1;
        m.contadores.coo += 1;
        m.contadores.gnf += 1;
        m.contadores.cdc += 1;
        // Stays open for text lines until fecharNaoFiscal. documentosAposCupom is left alone, so
        // another payment of the same receipt can still get its voucher.
        m.documentoAberto = Documento::Vinculado;
        m.ultimoDocumento = d->agora(m);
        d->cabecalho(m, b, QStringLiteral("COMPROVANTE CRÉDITO OU DÉBITO"));
        b << linhaDupla(QStringLiteral("COO do cupom: %1").arg(c.coo, 6, 10, QLatin1Char('0')),
                        m.formas[p.forma].nome);
        b << linhaDupla(QStringLiteral("Valor"), dinheiro(valor > 0 ? valor : p.valor));
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::abrirRelatorioGerencial(int indice, const QString& titulo) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        if (indice < 1 || indice > 30)
            return Erro::ParametroInvalido;
        if (!Impl::livre(m))
            return Erro::EstadoInvalido;
        if (const Erro e = d->prepararDocumento(m, b); e != Erro::Nenhum)
            return e;
        m.contadores.coo += 1;
        m.contadores.gnf += 1;
        m.contadores.grg += 1;
        m.documentoAberto = Documento::RelatorioGerencial;
        // Unlike a linked voucher, a report has no tie to the receipt and so ends the chance to
        // cancel it.
        m.documentosAposCupom += 1;
        m.ultimoDocumento = d->agora(m);
        // The index is printed just when the title is blank: index 3 gives "RELATÓRIO GERENCIAL
        // 03".
        d->cabecalho(m, b, titulo.trimmed().isEmpty()
                               ? QStringLiteral("RELATÓRIO GERENCIAL %1").arg(indice, 2, 10, QLatin1Char('0'))
                               : QStringLiteral("RELATÓRIO GERENCIAL ") + titulo.trimmed());
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::imprimirLinhaNaoFiscal(const QString& texto) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        // Text is accepted only inside an open voucher or report, so one of them must be opened
        // first.
        if (m.documentoAberto != Documento::Vinculado && m.documentoAberto != Documento::RelatorioGerencial)
            return Erro::EstadoInvalido;
        if (texto.size() > 618)
            return Erro::ParametroInvalido;
        const QString t = QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString& l : t.split(QLatin1Char('\n'))) {
            QString linha = l;
            // Trailing spaces go, while leading ones stay because they may align the text. Empty
            // lines are printed as blank ones.
            while (linha.endsWith(QLatin1Char(' ')))
                linha.chop(1);
            b << linha;
        }
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::fecharNaoFiscal() {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        // Closes a voucher or a report alike. No counter moves, since opening the document already
        // counted it.
        if (m.documentoAberto == Documento::Nenhum)
            return Erro::EstadoInvalido;
        m.documentoAberto = Documento::Nenhum;
        b << QString(kLargura, QLatin1Char('-'));
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::suprimento(qint64 valor, const QString& forma) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        if (valor <= 0 || valor > 99999999999999LL)
            return Erro::ParametroInvalido;
        if (!forma.trimmed().isEmpty() && !indiceForma(forma))
            return Erro::FormaNaoProgramada;
        // The total passed is the one in the working copy m, which movimentoCaixa updates by
        // reference.
        return d->movimentoCaixa(m, b, valor, m.dia.suprimento, QStringLiteral("SUPRIMENTO"));
    });
}

Erro EcfVirtual::sangria(qint64 valor) {
    return d->executar(true, [&](Memoria& m, QStringList& b) {
        if (valor <= 0 || valor > 99999999999999LL)
            return Erro::ParametroInvalido;
        // The withdrawal is kept as a positive amount in a total of its own, not subtracted from
        // the float.
        return d->movimentoCaixa(m, b, valor, m.dia.sangria, QStringLiteral("SANGRIA"));
    });
}

// ---- mechanics and programming ----

Erro EcfVirtual::acionarGaveta() {
    // Runs without the paper check, so the drawer still opens when the paper is out.
    return d->executar(false, [&](Memoria&, QStringList& b) {
        b << QStringLiteral("[gaveta acionada]");
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::acionarGuilhotina() {
    return d->executar(true, [&](Memoria&, QStringList& b) {
        b << QStringLiteral("- - - - - - - - - - corte - - - - - - - - - -");
        return Erro::Nenhum;
    });
}

Erro EcfVirtual::programarAliquota(int centesimos, bool iss) {
    return d->executar(false, [&](Memoria& m, QStringList&) {
        if (centesimos <= 0 || centesimos > 9999)
            return Erro::ParametroInvalido;
        // Rates can change only between days, because the totals of an open day are kept by slot.
        if (m.dataMovimento.isValid())
            return Erro::EstadoInvalido;
        // Takes the first free slot and leaves programmed ones untouched. The same rate programmed
        // twice uses two slots.
        for (Aliquota& a : m.aliquotas)
            if (a.centesimos == 0) {
                a = Aliquota{centesimos, iss};
                return Erro::Nenhum;
            }
        return Erro::CapacidadeLotada;
    });
}

Erro EcfVirtual::programarFormaPagamento(const QString& nome, bool vinculado) {
    return d->executar(false, [&](Memoria& m, QStringList&) {
        const QString n = nome.trimmed();
        if (n.isEmpty() || n.size() > 16)
            return Erro::ParametroInvalido;
        // A name already programmed, compared without accents or case, keeps its spelling and
        // position, and just its voucher setting changes. A new one goes at the end, so the
        // indexes held by payments stay valid.
        if (const auto i = indiceForma(n)) {
            m.formas[*i].vinculado = vinculado;
            return Erro::Nenhum;
        }
        if (m.formas.size() >= 20)
            return Erro::CapacidadeLotada;
        FormaPagamento f;
        f.nome = n;
        f.vinculado = vinculado;
        m.formas << f;
        return Erro::Nenhum;
    });
}

// Switches by moving the stored clock offset one hour, not the clock itself. The day must be
// closed, since a shift could otherwise change how its date compares with today.
Erro EcfVirtual::alternarHorarioVerao() {
    return d->executar(false, [&](Memoria& m, QStringList& b) {
        if (m.dataMovimento.isValid() || !Impl::livre(m))
            return Erro::EstadoInvalido;
        if (!m.horarioVerao) {
            m.horarioVerao = true;
            m.deslocamentoRelogio += 3600;
            b << QStringLiteral("[entrada no horário de verão]");
            return Erro::Nenhum;
        }
        // Turning the clock back over the last Z would give two days the same hour.
        if (!m.reducoes.isEmpty() && m.reducoes.last().dataHora.secsTo(d->agora(m)) < 70 * 60)
            return Erro::Nenhum;
        // Reached once the last Z is at least 70 minutes old, so the clock stays after it: with a
        // Z at 22:00, 23:10 becomes 22:10. Before that the command answers Nenhum with summer time
        // still on, so callers should check status().
        m.horarioVerao = false;
        m.deslocamentoRelogio -= 3600;
        b << QStringLiteral("[saída do horário de verão]");
        return Erro::Nenhum;
    });
}

// ---- readings ----

namespace {
// Two lines per reduction, with the counters padded with zeros: CRZ 7 prints as "0007".
QString textoReducao(const ReducaoZ& z) {
    QStringList l;
    l << QStringLiteral("CRZ %1  COO %2  CRO %3  Movimento %4  Emissão %5")
             .arg(z.crz, 4, 10, QLatin1Char('0'))
             .arg(z.coo, 6, 10, QLatin1Char('0'))
             .arg(z.cro, 3, 10, QLatin1Char('0'))
             .arg(z.dataMovimento.toString(QStringLiteral("dd/MM/yyyy")),
                  z.dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    l << QStringLiteral("  GT final %1  Venda bruta %2  Cancelamentos %3  Descontos %4")
             .arg(dinheiro(z.grandeTotalFinal), dinheiro(z.vendaBruta), dinheiro(z.totais.cancelamentos),
                  dinheiro(z.totais.descontos));
    return l.join(QLatin1Char('\n'));
}
} // namespace

// Selects by movement day, not by the time the Z was made, with both ends included. The result
// goes to texto, which may be null, and nothing is added to the journal. A period with no
// reductions still gives the two heading lines.
Erro EcfVirtual::leituraMemoriaFiscal(const QDate& de, const QDate& ate, QString* texto) {
    return d->executar(false, [&](Memoria& m, QStringList&) {
        if (!de.isValid() || !ate.isValid() || ate < de)
            return Erro::ParametroInvalido;
        if (!Impl::livre(m))
            return Erro::EstadoInvalido;
        QStringList linhas;
        linhas << QStringLiteral("LEITURA DA MEMÓRIA FISCAL %1 a %2")
                      .arg(de.toString(QStringLiteral("dd/MM/yyyy")), ate.toString(QStringLiteral("dd/MM/yyyy")));
        linhas << QStringLiteral("Número de série: %1").arg(m.id.numeroSerie);
        for (const ReducaoZ& z : m.reducoes)
            if (z.dataMovimento >= de && z.dataMovimento <= ate)
                linhas << textoReducao(z);
        if (texto)
            *texto = linhas.join(QLatin1Char('\n'));
        return Erro::Nenhum;
    });
}

// The same reading chosen by CRZ, both ends included. An end beyond the last reduction is accepted
// and gives those that exist.
Erro EcfVirtual::leituraMemoriaFiscalReducao(int de, int ate, QString* texto) {
    return d->executar(false, [&](Memoria& m, QStringList&) {
        if (de < 1 || ate < de)
            return Erro::ParametroInvalido;
        if (!Impl::livre(m))
            return Erro::EstadoInvalido;
        QStringList linhas;
        linhas << QStringLiteral("LEITURA DA MEMÓRIA FISCAL CRZ %1 a %2").arg(de).arg(ate);
        linhas << QStringLiteral("Número de série: %1").arg(m.id.numeroSerie);
        for (const ReducaoZ& z : m.reducoes)
            if (z.crz >= de && z.crz <= ate)
                linhas << textoReducao(z);
        if (texto)
            *texto = linhas.join(QLatin1Char('\n'));
        return Erro::Nenhum;
    });
}

// Returns a copy, which stays valid after later commands change the list.
std::optional<ReducaoZ> EcfVirtual::ultimaReducao() const {
    if (d->m.reducoes.isEmpty())
        return std::nullopt;
    return d->m.reducoes.last();
}

// Lets a caller record a refusal decided outside this class as the last error. A printer that is
// off answers Desligada instead of e.
Erro EcfVirtual::recusar(Erro e) {
    return d->executar(false, [&](Memoria&, QStringList&) { return e; });
}

// Drops the cached settings and reads the memory file again, as if the printer had been restarted.
// The counts kept by falhaInjetada and the last error carry on.
void EcfVirtual::recarregar() {
    d->ini = Ini{};
    d->iniTamanho = -1;
    d->carregar();
}

} // namespace ecfvirtual

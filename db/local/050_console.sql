-- Payment totals of the NFC-e cash turn: one row per payment form and one "CANCELAMENTO" row,
-- all created when the turn opens and removed by the day upload. No row: no turn open.

CREATE TABLE Tb_Finalizadoras (
    ID_Finalizadora INTEGER PRIMARY KEY,
    Finalizadora VARCHAR(50),
    Tp_Doc VARCHAR(20),
    Valor DOUBLE PRECISION DEFAULT 0,
    Data DATE,
    NFiscal VARCHAR(20),
    Z VARCHAR(10)
);

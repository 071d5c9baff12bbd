-- The fiscal-receipt counter (CCF) of a printer whose readings do not report it (Yanco), kept
-- by the program per device serial: the CCF of the last fiscal receipt the printer opened and
-- that receipt's COO, so a second look at the same receipt does not count it again.
CREATE TABLE Tb_ContadorCCF (
    S_Fiscal VARCHAR(21) PRIMARY KEY,
    CCF BIGINT NOT NULL,
    COO BIGINT NOT NULL
);

-- Backup history: one row per backup the console wrote successfully.
CREATE TABLE slv (
    id_slv    bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    data_slv  timestamp    NOT NULL,
    unde      varchar(1000) NOT NULL,  -- full path of the backup file
    operator  varchar(50),              -- the application user code
    tip_slv   varchar(30)               -- 'str_date' for a database backup
);

CREATE INDEX slv_data_slv ON slv (data_slv DESC, unde);

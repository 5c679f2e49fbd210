-- Server-side functions called by the applications.

-- Called at log-in ("in") and log-out ("out"). The callers only need the
-- call to succeed; it records the session with the server's own clock and
-- backend, and returns the id of the row it wrote.
CREATE FUNCTION o_vantor_log_apl(putiliz varchar, paplic varchar, pactiune varchar)
RETURNS bigint
LANGUAGE sql
VOLATILE
AS $$
    INSERT INTO vantor_sesiune (utiliz, aplic, actiune, cand, backend_pid)
    VALUES (putiliz, paplic, pactiune, clock_timestamp(), pg_backend_pid())
    RETURNING id;
$$;

#pragma once
// Whether the last loudness command, cluster and configuration came from
// the front panel: the three "OriginFromFp" flags of the loudness document
// readers and writers.

class cLuOriginFlags
{
public:
    bool IsCmdOriginFromFp() const { return mbIsCmdOriginFromFp; }
    void SetCmdOriginFromFp(bool fromFp) { mbIsCmdOriginFromFp = fromFp; }
    bool IsClustOriginFromFp() const { return mbIsClustOriginFromFp; }
    void SetClustOriginFromFp(bool fromFp) { mbIsClustOriginFromFp = fromFp; }
    bool IsConfOriginFromFp() const { return mbIsConfOriginFromFp; }
    void SetConfOriginFromFp(bool fromFp) { mbIsConfOriginFromFp = fromFp; }

protected:
    bool mbIsCmdOriginFromFp = false;
    bool mbIsClustOriginFromFp = false;
    bool mbIsConfOriginFromFp = false;
};
